#!/usr/bin/env bash
# Builds Tavrix for release and makes the Debian package
# build/package/tavrix_<version>_amd64.deb. Install it with
#   sudo apt install ./build/package/tavrix_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh

# Files and folders of the package readable by all, whatever the caller's umask.
umask 022

# Debian's compiler and linker flags: optimisation plus the hardening lintian
# looks for (fortified functions, stack protector, read-only relocations, bind now).
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CPPFLAGS=$(dpkg-buildflags --get CPPFLAGS)
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $CPPFLAGS"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)

build=build/package
rm -f "$build"/tavrix_*.deb
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRIX_TESTS=OFF \
    -DCMAKE_CXX_FLAGS="$CXXFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS"
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB)
ls "$build"/tavrix_*_amd64.deb

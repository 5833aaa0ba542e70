#!/usr/bin/env bash
# Builds the Debian packages the way Debian does, with dpkg-buildpackage from
# the source package in debian/, and leaves them in build/package/:
#   tavrix-cli_<version>_amd64.deb   tavrix-cli, no graphical toolkit
#   tavrix_<version>_amd64.deb       the window programs
# Install with: sudo apt install ./build/package/tavrix*_amd64.deb
#
# The sources are copied to build/package/tavrix-<version>/ first, so the
# build's outputs land there and not beside the checkout. Two builds of one
# commit give the same bytes: the time stamps come from debian/changelog.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh package

# Files and folders of the package readable by all, whatever the caller's umask.
umask 022

version=$(dpkg-parsechangelog -S Version)
out=build/package
src=$out/tavrix-$version
rm -rf "$src" "$out"/tavrix*_"$version"_* "$out"/tavrix_"$version".*
mkdir -p "$src"
# The tracked files as they are in the work tree, new ones that git would
# add included; nothing built.
git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' file; do
    [[ -e $file || -L $file ]] && cp --parents --no-dereference "$file" "$src"/
done
(cd "$src" && dpkg-buildpackage -us -uc -b --no-sign -j"$(nproc)")
rm -rf "$src"
ls "$out"/tavrix*_"$version"_amd64.deb

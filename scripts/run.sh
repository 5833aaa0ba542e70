#!/usr/bin/env bash
# Builds Tavrix (Release) and starts the window program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh

build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRIX_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
exec "$build/src/app/tavrix" "$@"

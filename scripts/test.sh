#!/usr/bin/env bash
# Checks formatting and clang-tidy, then builds everything with
# AddressSanitizer, UndefinedBehaviorSanitizer and warnings as errors and runs
# every test; fuzzes the settings-file reader; then builds the Debian package
# for release and checks it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh test package

# Formatting and clang-tidy first: they take a minute and fail fast.
scripts/lint.sh

build=build/test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTAVRIX_SANITIZE=ON -DTAVRIX_WERROR=ON
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

# A minute of fuzzing of the settings-file reader and writer.
scripts/fuzz.sh 60

scripts/package.sh
scripts/check_package.sh

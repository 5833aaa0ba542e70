#!/usr/bin/env bash
# Checks formatting and clang-tidy, then builds everything with
# AddressSanitizer, UndefinedBehaviorSanitizer and warnings as errors and runs
# every test; fuzzes the settings-file reader; then builds the Debian package
# for release and checks it.
#
# A test, quickly, after one run of this script has built build/test:
#   cmake --build build/test -j"$(nproc)" && ctest --test-dir build/test -R NAME
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh test package

# Formatting and clang-tidy first, as they fail fast: clang-tidy over every
# source takes 3 to 10 minutes on two cores (scripts/lint.sh --changed checks
# only the files changed since the last commit).
scripts/lint.sh

build=build/test
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTAVRIX_SANITIZE=ON -DTAVRIX_WERROR=ON
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"

# A minute of fuzzing of the settings-file reader and writer.
scripts/fuzz.sh 60

# The Debian packages: built, checked, installed and removed, and built once
# more to show that one source gives the same bytes.
scripts/package.sh
scripts/check_package.sh
scripts/check_reproducible.sh

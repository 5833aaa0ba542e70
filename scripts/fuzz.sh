#!/usr/bin/env bash
# Fuzzes the settings-file reader and writer (tests/fuzz/regedit_fuzz.cpp)
# with libFuzzer for the given number of seconds (default 60). A crash or a
# lost value ends the run with an error, the input saved as build/fuzz/crash-*:
# copy it into tests/fuzz/corpus/, where every test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

out=build/fuzz
# The fuzz target as a CMake target of its own build: clang, AddressSanitizer
# and UndefinedBehaviorSanitizer, libFuzzer's coverage in the libraries.
cmake -S . -B "$out" -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIX_GUI=OFF \
  -DTAVRIX_TESTS=OFF -DTAVRIX_SANITIZE=ON -DTAVRIX_FUZZ=ON >/dev/null
cmake --build "$out" -j"$(nproc)" --target regedit_fuzz
mkdir -p "$out/corpus"
# New inputs go to the first folder, outside the sources; the kept cases
# are read as seeds.
"$out/tests/fuzz/regedit_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -artifact_prefix="$out/" "$out/corpus" tests/fuzz/corpus

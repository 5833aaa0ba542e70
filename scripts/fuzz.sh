#!/usr/bin/env bash
# Fuzzes the settings-file reader and writer (tests/fuzz/regedit_fuzz.cpp)
# with libFuzzer for the given number of seconds (default 60). A crash or a
# lost value ends the run with an error, the input saved as build/fuzz/crash-*:
# copy it into tests/fuzz/corpus/, where every test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"

out=build/fuzz
mkdir -p "$out/corpus"
clang++-14 -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Isrc \
  tests/fuzz/regedit_fuzz.cpp src/base/registry/regedit_file.cpp -o "$out/regedit_fuzz"
# New inputs go to the first folder, outside the sources; the kept cases
# are read as seeds.
"$out/regedit_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
  -artifact_prefix="$out/" "$out/corpus" tests/fuzz/corpus

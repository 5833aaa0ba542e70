#!/usr/bin/env bash
# Builds the benchmarks in Release into build/bench and runs each of them.
# Every executable built into build/bench/bench/ is a benchmark: a new one
# only needs its add_executable in bench/CMakeLists.txt. Arguments are passed
# to each, e.g. scripts/bench.sh --benchmark_filter=CsvText
# gui_bench runs on Qt's offscreen platform in the loop, and its start-up
# part once more on X (xcb) under Xvfb with no window manager.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh test

build=build/bench
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTAVRIX_BENCH=ON -DTAVRIX_TESTS=OFF
cmake --build "$build" -j"$(nproc)"

found=0
for exe in "$build"/bench/*; do
  [ -f "$exe" ] && [ -x "$exe" ] || continue
  found=1
  echo "== $(basename "$exe")"
  "$exe" "$@"
done
if [ "$found" -eq 0 ]; then
  echo "no benchmark executables in $build/bench" >&2
  exit 1
fi

gui="$build/bench/gui_bench"
if [ -x "$gui" ]; then
  echo "== gui_bench on xcb (Xvfb, no window manager)"
  filter=(--benchmark_filter=startup)
  [ $# -eq 0 ] || filter=("$@")
  QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$gui" "${filter[@]}"
fi

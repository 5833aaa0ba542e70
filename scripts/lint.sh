#!/usr/bin/env bash
# Checks the C++ sources: clang-format must leave every file as it is, and
# clang-tidy (.clang-tidy at the root) must find nothing. Any difference or
# finding fails. Called by scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh test

mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')

echo "clang-format: ${#files[@]} files"
clang-format --dry-run -Werror "${files[@]}"

# clang-tidy reads the compile commands of a configured (not built) tree.
build=build/lint
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTAVRIX_TESTS=ON -DTAVRIX_BENCH=ON >/dev/null
echo "clang-tidy: sources of src/, tests/ and bench/"
run-clang-tidy -quiet -p "$build" "$(pwd)/(src|tests|bench)/.*\.cpp$" >"$build/clang-tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u >&2
  echo "clang-tidy found the problems above (full log: $build/clang-tidy.log)" >&2
  exit 1
}
echo "clang-tidy: clean"

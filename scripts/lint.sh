#!/usr/bin/env bash
# Checks the C++ sources: clang-format must leave every file as it is, and
# clang-tidy (.clang-tidy at the root) must find nothing. Any difference or
# finding fails. Called by scripts/test.sh, which checks every file.
#
# Usage: scripts/lint.sh [--changed]
#   --changed   only the files changed since the last commit, for a quick check
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install_deps.sh test

patterns=('src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h')
if [[ ${1:-} == --changed ]]; then
  mapfile -t files < <({ git diff --name-only HEAD -- "${patterns[@]}"; git ls-files --others --exclude-standard -- "${patterns[@]}"; } |
    sort -u | while read -r file; do [[ -e $file ]] && echo "$file"; done)
  if [[ ${#files[@]} -eq 0 ]]; then
    echo "lint: no source changed since the last commit"
    exit 0
  fi
else
  mapfile -t files < <(git ls-files "${patterns[@]}")
fi

# Every include points down the layers (README, "Layout").
python3 scripts/check_layers.py

echo "clang-format: ${#files[@]} files"
clang-format --dry-run -Werror "${files[@]}"

# clang-tidy reads the compile commands of a configured (not built) tree.
build=build/lint
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DTAVRIX_TESTS=ON -DTAVRIX_BENCH=ON >/dev/null
sources=()
for file in "${files[@]}"; do
  [[ $file == *.cpp && -e $file ]] && sources+=("$(pwd)/$file")
done
echo "clang-tidy: ${#sources[@]} sources, $(nproc) at a time"
[[ ${#sources[@]} -gt 0 ]] || exit 0
run-clang-tidy -quiet -j "$(nproc)" -p "$build" "${sources[@]}" >"$build/clang-tidy.log" 2>&1 || {
  grep -E 'warning:|error:' "$build/clang-tidy.log" | sort -u >&2
  echo "clang-tidy found the problems above (full log: $build/clang-tidy.log)" >&2
  exit 1
}
echo "clang-tidy: clean"

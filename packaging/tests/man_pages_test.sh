#!/usr/bin/env bash
# Renders each manual page as man does for an 80-column terminal and fails on
# any warning of the formatter (bad macros, lines that cannot be filled, ...).
#
# Usage: man_pages_test.sh PAGE...  (plain or gzipped roff)
set -uo pipefail

if ! command -v man >/dev/null; then
    echo "skipped: man is not installed (Debian package man-db)"
    exit 77
fi

status=0
for page in "$@"; do
    if [[ ! -r $page ]]; then
        echo "FAIL: $page: not readable"
        status=1
        continue
    fi
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    if [[ -n $warnings ]]; then
        echo "FAIL: $page:"
        echo "$warnings"
        status=1
    elif ! MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null | grep -q '^EXIT STATUS'; then
        echo "FAIL: $page: renders without an EXIT STATUS section"
        status=1
    else
        echo "ok: $page"
    fi
done
exit $status

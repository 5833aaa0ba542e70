#!/usr/bin/env bash
# Builds the Debian packages a second time and checks that both builds gave
# the same bytes: the time stamps come from debian/changelog. Run after
# scripts/package.sh; the second build happens in the same folder, since the
# folder is part of what the compiler writes into the debug data.
set -euo pipefail
cd "$(dirname "$0")/.."

out=build/package
version=$(dpkg-parsechangelog -S Version)
first=$(mktemp -d)
trap 'rm -rf "$first"' EXIT
cp "$out"/tavrix*_"$version"_amd64.deb "$first"/
scripts/package.sh "$out" >/dev/null
status=0
for deb in "$first"/*.deb; do
    name=$(basename "$deb")
    if cmp -s "$deb" "$out/$name"; then
        echo "ok: $name is the same in two builds"
    else
        echo "FAIL: $name differs between two builds"
        status=1
    fi
done
exit $status

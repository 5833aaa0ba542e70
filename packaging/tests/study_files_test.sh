#!/usr/bin/env bash
# Checks the study window's desktop entry, AppStream component and MIME type
# the way desktops read them: the validators, and the MIME database built
# from the XML maps a .tavrix file to the type the desktop entry opens.
#
# Usage: study_files_test.sh PACKAGING_DIR
set -uo pipefail
dir=$1
status=0
fail() { echo "FAIL: $*"; status=1; }

out=$(desktop-file-validate "$dir/org.tavrix.study.desktop" 2>&1) && [[ -z $out ]] || fail "desktop entry: $out"
out=$(appstreamcli validate --no-net --pedantic "$dir/org.tavrix.study.metainfo.xml" 2>&1) || fail "AppStream: $out"
grep -q '^MimeType=application/x-tavrix-site;$' "$dir/org.tavrix.study.desktop" || fail "desktop entry: no MimeType"

mime=$(mktemp -d)
trap 'rm -rf "$mime"' EXIT
mkdir -p "$mime/mime/packages"
cp "$dir/mime/tavrix-site.xml" "$mime/mime/packages/"
cp /usr/share/mime/packages/freedesktop.org.xml "$mime/mime/packages/"
update-mime-database "$mime/mime" >/dev/null 2>&1 || fail "update-mime-database"
grep -q '^application/x-tavrix-site:\*\.tavrix$' "$mime/mime/globs" || fail "MIME glob *.tavrix missing"
[[ $status -eq 0 ]] && echo "ok: desktop entry, AppStream, MIME type"
exit $status

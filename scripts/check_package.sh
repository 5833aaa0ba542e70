#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh made: lintian, the
# desktop entry, the AppStream metadata, the manual pages, the completion,
# and the programs run from the package unpacked into a temporary root.
#
# Usage: scripts/check_package.sh [PACKAGE.deb]

# "test && pass || fail" is safe here: pass always succeeds.
# shellcheck disable=SC2015
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

built=(build/package/tavrix_*_amd64.deb)
deb=${1:-${built[0]}}
if [[ -z $deb || ! -r $deb ]]; then
    echo "check_package: no package; run scripts/package.sh first" >&2
    exit 1
fi
app_id=org.tavrix.Tavrix
version=$(sed -n 's/^project(Tavrix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

failures=0
pass() { echo "ok: $1"; }
fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root" || fail "dpkg -x $deb"

# The name and fields of the package.
[[ $(basename "$deb") == "tavrix_${version}_amd64.deb" ]] && pass "file name $(basename "$deb")" ||
    fail "file name $(basename "$deb"), expected tavrix_${version}_amd64.deb"
for field in "Package:tavrix" "Version:$version" "Section:hamradio" "Architecture:amd64"; do
    name=${field%%:*}
    [[ $(dpkg-deb -f "$deb" "$name") == "${field#*:}" ]] && pass "$name ${field#*:}" ||
        fail "$name is '$(dpkg-deb -f "$deb" "$name")', expected '${field#*:}'"
done
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libqt6core6* && $depends == *libqt6widgets6* && $depends == *libc6* ]] &&
    pass "Depends computed from the programs" || fail "Depends lacks the programs' libraries: '$depends'"

# Everything the package installs is where Debian and desktops look for it.
for path in usr/bin/tavrix usr/bin/tavrix-cli \
    "usr/share/applications/$app_id.desktop" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "usr/share/metainfo/$app_id.metainfo.xml" \
    usr/share/man/man1/tavrix.1.gz usr/share/man/man1/tavrix-cli.1.gz \
    usr/share/bash-completion/completions/tavrix-cli \
    usr/share/doc/tavrix/copyright usr/share/doc/tavrix/changelog.gz; do
    [[ -f $root/$path ]] && pass "/$path" || fail "/$path is missing"
done

# lintian: no errors and no warnings (remaining ones would need an override
# with its reason). Its note about running as root is not a finding.
lintian_out=$(lintian --fail-on error,warning "$deb" 2>&1)
lintian_status=$?
findings=$(grep -v '^running with root privileges' <<<"$lintian_out")
[[ $lintian_status -eq 0 && -z $findings ]] && pass "lintian" || fail "lintian:"$'\n'"$findings"

desktop_out=$(desktop-file-validate "$root/usr/share/applications/$app_id.desktop" 2>&1)
[[ $? -eq 0 && -z $desktop_out ]] && pass "desktop-file-validate" || fail "desktop-file-validate:"$'\n'"$desktop_out"

appstream_out=$(appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" 2>&1) &&
    pass "appstreamcli validate --no-net" || fail "appstreamcli validate --no-net:"$'\n'"$appstream_out"

packaging/tests/man_pages_test.sh "$root"/usr/share/man/man1/tavrix.1.gz "$root"/usr/share/man/man1/tavrix-cli.1.gz ||
    fail "manual pages"

packaging/tests/completion_test.sh "$root/usr/share/bash-completion/completions/tavrix-cli" || fail "bash completion"

# The programs as installed: every library found, the stripped tavrix-cli runs.
for program in tavrix tavrix-cli; do
    missing=$(ldd "$root/usr/bin/$program" 2>&1 | grep 'not found')
    [[ -z $missing ]] && pass "$program finds its libraries" || fail "$program: $missing"
done
cli=$root/usr/bin/tavrix-cli
got=$("$cli" --version 2>&1)
[[ $got == "tavrix-cli $version" ]] && pass "tavrix-cli --version" || fail "tavrix-cli --version said '$got'"
# 1500 and 1000 kHz at order 2: a = 1500, b = 1000; |1a - 2b| = 500.
expected=$(printf '%s\r\n' "Description,Frequency" "1a,1500" "2a,3000" "1b,1000" "2b,2000" \
    "1a + 1b,2500" "1a - 1b,500" "2a + 1b,4000" "2a - 1b,2000" \
    "1a + 2b,3500" "1a - 2b,500" "2a + 2b,5000" "2a - 2b,1000" | od -c)
got=$("$cli" --order 2 --format csv 1000 1500 | od -c)
[[ $got == "$expected" ]] && pass "tavrix-cli --order 2 --format csv 1000 1500" ||
    fail "tavrix-cli --order 2 --format csv 1000 1500 gave:"$'\n'"$got"

if ((failures > 0)); then
    echo "check_package: $failures check(s) failed for $deb"
    exit 1
fi
echo "check_package: every check passed for $deb"

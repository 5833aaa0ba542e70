#!/usr/bin/env bash
# Checks the Debian packages that scripts/package.sh made:
# - the fields, the files and the dependencies of each package (tavrix-cli
#   must pull in no graphical toolkit);
# - lintian --pedantic, the desktop entries, the AppStream metadata, the
#   manual pages and the completion;
# - the programs run from the packages unpacked into a temporary root;
# - as root, each package installed alone with apt, its programs run from
#   /usr/bin, then removed, leaving none of its files behind. This is the
#   closest to a clean machine without a chroot: the build machine already
#   has the libraries, so it shows the package's own files and scripts work,
#   not that apt finds every dependency. Without root this step is skipped,
#   and says so.
#
# Usage: scripts/check_package.sh [PACKAGE_DIR]   (default build/package)

# "test && pass || fail" is safe here: pass always succeeds.
# shellcheck disable=SC2015
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

dir=${1:-build/package}
version=$(dpkg-parsechangelog -S Version)
cli_deb=$dir/tavrix-cli_${version}_amd64.deb
gui_deb=$dir/tavrix_${version}_amd64.deb
for deb in "$cli_deb" "$gui_deb"; do
    if [[ ! -r $deb ]]; then
        echo "check_package: no $deb; run scripts/package.sh first" >&2
        exit 1
    fi
done
app_id=org.tavrix.tavrix

failures=0
pass() { echo "ok: $1"; }
fail() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
for deb in "$cli_deb" "$gui_deb"; do
    dpkg -x "$deb" "$root" || fail "dpkg -x $deb"
done

# The fields of each package.
field() { dpkg-deb -f "$1" "$2"; }
for deb in "$cli_deb" "$gui_deb"; do
    for expected in "Version:$version" "Section:electronics" "Architecture:amd64"; do
        name=${expected%%:*}
        [[ $(field "$deb" "$name") == "${expected#*:}" ]] && pass "$(basename "$deb"): $name ${expected#*:}" ||
            fail "$(basename "$deb"): $name is '$(field "$deb" "$name")', expected '${expected#*:}'"
    done
done
cli_depends=$(field "$cli_deb" Depends)
[[ $cli_depends == *libc6* && $cli_depends != *qt* && $cli_depends != *libx* && $cli_depends != *libgl* ]] &&
    pass "tavrix-cli depends on no graphical toolkit: $cli_depends" ||
    fail "tavrix-cli Depends: '$cli_depends'"
gui_depends=$(field "$gui_deb" Depends)
[[ $gui_depends == *libqt6widgets6* && $gui_depends == *libqt6svg6* && $gui_depends == *fonts-liberation* &&
    $gui_depends != *tavrix-cli* ]] &&
    pass "tavrix depends on Qt and the faces it is laid out for, not on tavrix-cli" ||
    fail "tavrix Depends: '$gui_depends'"

# Each file in its package, where Debian and desktops look for it.
in_package() { dpkg-deb -c "$1" | awk '{print $6}' | grep -qx "./$2"; }
for path in usr/bin/tavrix-cli usr/share/man/man1/tavrix-cli.1.gz \
    usr/share/bash-completion/completions/tavrix-cli \
    usr/share/doc/tavrix-cli/copyright usr/share/doc/tavrix-cli/changelog.gz; do
    in_package "$cli_deb" "$path" && pass "tavrix-cli: /$path" || fail "tavrix-cli: /$path is missing"
done
for path in usr/bin/tavrix usr/share/man/man1/tavrix.1.gz \
    usr/bin/tavrix-study usr/share/man/man1/tavrix-study.1.gz \
    usr/share/applications/org.tavrix.study.desktop \
    usr/share/metainfo/org.tavrix.study.metainfo.xml \
    usr/share/mime/packages/tavrix-site.xml \
    "usr/share/applications/$app_id.desktop" \
    "usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "usr/share/icons/hicolor/48x48/apps/$app_id.png" \
    "usr/share/metainfo/$app_id.metainfo.xml" \
    usr/share/doc/tavrix/copyright usr/share/doc/tavrix/changelog.gz; do
    in_package "$gui_deb" "$path" && pass "tavrix: /$path" || fail "tavrix: /$path is missing"
done

# lintian, pedantic tags included: no finding at all. Its note about running
# as root is not a finding.
lintian_out=$(lintian --pedantic --fail-on error,warning,info,pedantic "$cli_deb" "$gui_deb" 2>&1)
lintian_status=$?
findings=$(grep -v '^running with root privileges' <<<"$lintian_out")
[[ $lintian_status -eq 0 && -z $findings ]] && pass "lintian --pedantic" || fail "lintian:"$'\n'"$findings"

for entry in "$root"/usr/share/applications/*.desktop; do
    desktop_out=$(desktop-file-validate "$entry" 2>&1)
    [[ $? -eq 0 && -z $desktop_out ]] && pass "desktop-file-validate $(basename "$entry")" ||
        fail "desktop-file-validate $(basename "$entry"):"$'\n'"$desktop_out"
done
for metainfo in "$root"/usr/share/metainfo/*.metainfo.xml; do
    appstream_out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) &&
        pass "appstreamcli validate --no-net --pedantic $(basename "$metainfo")" ||
        fail "appstreamcli validate $(basename "$metainfo"):"$'\n'"$appstream_out"
done

packaging/tests/man_pages_test.sh "$root"/usr/share/man/man1/*.1.gz || fail "manual pages"
packaging/tests/completion_test.sh "$root/usr/share/bash-completion/completions/tavrix-cli" || fail "bash completion"

# The programs run from a folder: their libraries found, each answers.
# 1500 and 1000 kHz at order 2: a = 1500, b = 1000; |1a - 2b| = 500.
expected_csv=$(printf '%s\r\n' "Description,Frequency" "1a,1500" "2a,3000" "1b,1000" "2b,2000" \
    "1a + 1b,2500" "1a - 1b,500" "2a + 1b,4000" "2a - 1b,2000" \
    "1a + 2b,3500" "1a - 2b,500" "2a + 2b,5000" "2a - 2b,1000" | od -c)
# Checks the programs found in the folder $1 (usr/bin of some root).
check_programs() {
    local bin=$1 where=$2 program got
    for program in tavrix tavrix-study tavrix-cli; do
        [[ -x $bin/$program ]] || continue
        missing=$(ldd "$bin/$program" 2>&1 | grep 'not found')
        [[ -z $missing ]] && pass "$where: $program finds its libraries" || fail "$where: $program: $missing"
        # tavrix-study reads its options through Qt, which needs a platform
        # even for --version; there is no display here.
        got=$(QT_QPA_PLATFORM=offscreen "$bin/$program" --version 2>/dev/null)
        [[ $got == "$program $version" ]] && pass "$where: $program --version" ||
            fail "$where: $program --version said '$got'"
    done
    # Printing is a module that tavrix loads on first use, from its library
    # folder beside its own; tavrix itself links no print support.
    if [[ -x $bin/tavrix ]]; then
        needed=$(objdump -p "$bin/tavrix" | awk '/NEEDED/ {print $2}')
        [[ $needed != *PrintSupport* ]] && pass "$where: tavrix links no print support" ||
            fail "$where: tavrix links:"$'\n'"$needed"
        module=$bin/../lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/tavrix/tavrix-print.so
        [[ -f $module ]] && ! ldd "$module" | grep -q 'not found' &&
            nm -D --defined-only "$module" | grep -qw TavrixPrintSupport &&
            pass "$where: tavrix's print module, its libraries found" ||
            fail "$where: no print module at $module, or it misses a library"
    fi
    if [[ -x $bin/tavrix-cli ]]; then
        got=$("$bin/tavrix-cli" --order 2 --format csv 1000 1500 | od -c)
        [[ $got == "$expected_csv" ]] && pass "$where: tavrix-cli --order 2 --format csv 1000 1500" ||
            fail "$where: tavrix-cli --order 2 --format csv 1000 1500 gave:"$'\n'"$got"
        # A site study: 890 and 1480 kHz make 1a - 1b = 590 kHz, 10 kHz below 600.
        got=$("$bin/tavrix-cli" --order 3 --carriers 890,1140,1480 --protect 600 --guard 10 --format csv)
        [[ $got == *"1480,890,1a - 1b,590,600,-10"* ]] && pass "$where: a site study" ||
            fail "$where: the site study gave:"$'\n'"$got"
    fi
}
check_programs "$root/usr/bin" "unpacked"

# Each package installed alone with apt, run, and removed.
if [[ $(id -u) -ne 0 ]]; then
    echo "skipped: installing each package with apt needs root"
else
    for package in tavrix-cli tavrix; do
        if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
            echo "skipped: apt install of $package: a $package is installed already"
            continue
        fi
        deb=$cli_deb
        [[ $package == tavrix ]] && deb=$gui_deb
        if ! DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "./$deb" >/dev/null 2>&1; then
            fail "apt install ./$deb"
            continue
        fi
        pass "apt install ./$deb alone"
        files=$(dpkg-query -L "$package" | while read -r f; do [[ -f $f ]] && echo "$f"; done)
        check_programs /usr/bin "installed $package"
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq --purge "$package" >/dev/null 2>&1 ||
            fail "apt remove $package"
        left=$(while read -r f; do [[ -e $f ]] && echo "$f"; done <<<"$files")
        [[ -z $left ]] && pass "apt remove $package leaves none of its files" || fail "left behind: $left"
    done
fi

if ((failures > 0)); then
    echo "check_package: $failures check(s) failed"
    exit 1
fi
echo "check_package: every check passed for $(basename "$cli_deb") and $(basename "$gui_deb")"

#!/usr/bin/env bash
# Installs the Debian 12 packages that a step needs, but only those that are
# missing. Uses sudo when not run as root.
#
# Usage: scripts/install_deps.sh [GROUP...]
#   build     building and running the programs (the default)
#   test      build, plus the tests, the lint, the fuzzing and the benchmarks
#   package   build, plus making and checking the Debian packages
set -euo pipefail

build=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-qpa-plugins qt6-svg-dev
  nlohmann-json3-dev
  fonts-liberation
)
test=(
  libgtest-dev libbenchmark-dev libexpat1-dev
  clang-format clang-tidy clang-14 libclang-rt-14-dev locales
  xvfb xauth openbox xdotool x11-utils xclip imagemagick poppler-utils librsvg2-bin libx11-dev
  man-db bash-completion
  cups-daemon cups-client cups-filters
)
package=(
  debhelper dpkg-dev file lintian desktop-file-utils appstream man-db bash-completion
)

packages=("${build[@]}")
for group in "${@:-build}"; do
  case $group in
    build) ;;
    test) packages+=("${test[@]}") ;;
    package) packages+=("${package[@]}") ;;
    *) echo "install_deps: unknown group '$group' (build, test or package)" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

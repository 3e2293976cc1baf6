#!/usr/bin/env bash
# Installs the Debian packages that building, testing and packaging need
# (man pages are linted by mandoc and groff, the .deb by lintian), and any
# named as arguments, that this machine lacks: one `apt-get update`, then
# one `apt-get install`.
set -euo pipefail
packages=(cmake make gcc g++ clang libclang-rt-14-dev pkgconf libgtest-dev libbenchmark-dev liberfa-dev libssl-dev python3-ephem strace
  libhowardhinnant-date-dev tzdata librsvg2-bin librsvg2-dev groff-base man-db mandoc dpkg-dev file lintian "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "installing: ${missing[*]}" >&2
"${sudo[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y "${missing[@]}"

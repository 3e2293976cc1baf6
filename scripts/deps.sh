#!/usr/bin/env bash
# Installs the Debian packages that this machine lacks, with one
# `apt-get update` and one `apt-get install`:
#   deps.sh [--test] [PACKAGE...]
# Alone, what building and running the programs needs. With --test, also
# what only the tests, the sanitizer and fuzz builds, the benchmarks and the
# Debian package need (scripts/test.sh and .ci/run pass it). Any PACKAGE
# named is installed too.
set -euo pipefail
# Building: the compilers and CMake, ERFA, the date/tz library, librsvg
# (moonplot's PNG) and libical (moontable's calendar); running: the tz
# database and man to read the pages.
build_packages=(cmake make gcc g++ pkgconf liberfa-dev libhowardhinnant-date-dev tzdata librsvg2-dev
  libical-dev groff-base man-db)
# Only for the tests (GoogleTest, OpenSSL's SHA-256 for pinned files, PyEphem
# as the reference, strace, rsvg-convert to render the pictures, mandoc to
# lint the pages, Python's icalendar to read the calendar back), the
# sanitizer and fuzz builds (clang and its runtime), the benchmarks (Google
# Benchmark) and the Debian package (dpkg-dev, file, lintian).
test_packages=(clang libclang-rt-14-dev libgtest-dev libbenchmark-dev libssl-dev python3-ephem strace
  librsvg2-bin mandoc python3-icalendar dpkg-dev file lintian)
packages=("${build_packages[@]}")
if [ "${1:-}" = --test ]; then
  shift
  packages+=("${test_packages[@]}")
fi
packages+=("$@")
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

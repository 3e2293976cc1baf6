#!/usr/bin/env bash
# From a fresh clone: installs what is missing, builds, writes the default
# observer's year file (Greenwich) for this year if absent, and prints
# moonrise's answer for today (UTC) on one line.
#   today.sh [--trace]
# --trace prints moonrise's whole output first: the file and block it read
# and every sample it scanned.
set -euo pipefail
cd "$(dirname "$0")/.."
trace=0
case ${1:-} in
--trace) trace=1 ;;
'') ;;
*) echo "usage: scripts/today.sh [--trace]" >&2; exit 2 ;;
esac
bash scripts/deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
year=$(date -u +%Y)
[ -f "Moon/moon$year.dat" ] || ./build/moongen "$year"
out=$(date -u '+%Y %-m %-d' | ./build/moonrise)
[ "$trace" -eq 0 ] || printf '%s\n' "$out"
mapfile -t answer < <(printf '%s\n' "$out" | tail -n 3)
echo "Greenwich, $(date -u +%F) (UTC): moonrise ${answer[0]}, culmination ${answer[1]}, moonset ${answer[2]}"

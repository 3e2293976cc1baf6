#!/usr/bin/env bash
# From a fresh clone: installs what is missing, builds, writes the default
# observer's year file (Greenwich) for this year if absent, and asks
# moonrise about today (UTC).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
year=$(date -u +%Y)
[ -f "Moon/moon$year.dat" ] || ./build/moongen "$year"
out=$(date -u '+%Y %-m %-d' | ./build/moonrise)
printf '%s\n' "$out"
mapfile -t answer < <(printf '%s\n' "$out" | tail -n 3)
echo "Greenwich, $(date -u +%F) (UTC): moonrise ${answer[0]}, culmination ${answer[1]}, moonset ${answer[2]}"

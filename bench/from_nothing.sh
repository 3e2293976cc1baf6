#!/usr/bin/env bash
# The from-nothing benchmark: builds this tree in Release, installs
# Astronomy Engine from npm into the build directory (never into the
# source tree), and writes the from-nothing section of docs/performance.md
# (bench/from_nothing.py), with moongen compared to the base commit's
# (BASE: the first argument, 45d4c15 unless given). BENCH_CPU names the
# CPU of the one-core runs.
set -euo pipefail
cd "$(dirname "$0")/.."
out=build-bench-nothing
base=${1:-45d4c15}
bash scripts/deps.sh --test nodejs util-linux
command -v npm >/dev/null || bash scripts/deps.sh npm
cmake -S . -B $out -DCMAKE_BUILD_TYPE=Release -DMOONRISE_TESTS=OFF >/dev/null
cmake --build $out -j 4 --target moongen moontable >/dev/null
rm -rf $out/base-src && mkdir -p $out/base-src
git archive "$base" | tar -x -C $out/base-src
cmake -S $out/base-src -B $out/base -DCMAKE_BUILD_TYPE=Release -DMOONRISE_TESTS=OFF >/dev/null
cmake --build $out/base -j 4 --target moongen >/dev/null
[ -d $out/node/node_modules/astronomy-engine ] ||
  npm install --prefix $out/node --no-audit --no-fund --silent astronomy-engine >/dev/null
/usr/bin/python3 bench/from_nothing.py $out $out/node docs/performance.md $out/base "$base"

#!/usr/bin/env bash
# moongen's benchmark: bash bench/moongen.sh BASE. Builds this tree and the
# commit BASE it is compared with (any commit git names) in Release, installs Astronomy
# Engine from npm into the build directory, and writes the moongen section
# of docs/performance.md (bench/moongen.py). bench/run.sh is the query's.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 1 ] || { echo "usage: bash bench/moongen.sh BASE (the commit to compare with, as 45d4c15)" >&2; exit 2; }
base=$1
out=build-bench-moongen
bash scripts/deps.sh --test nodejs
command -v npm >/dev/null || bash scripts/deps.sh npm
cmake -S . -B $out/new -DCMAKE_BUILD_TYPE=Release -DMOONRISE_TESTS=OFF >/dev/null
cmake --build $out/new -j 4 --target moongen >/dev/null
rm -rf $out/base-src && mkdir -p $out/base-src
git archive "$base" | tar -x -C $out/base-src
cmake -S $out/base-src -B $out/base -DCMAKE_BUILD_TYPE=Release -DMOONRISE_TESTS=OFF >/dev/null
cmake --build $out/base -j 4 --target moongen >/dev/null
# The threads' CPU floor, built as moongen is (dynamically, with -O2).
c++ -O2 -pthread -o $out/thread_floor bench/thread_floor.cpp
[ -d $out/node/node_modules/astronomy-engine ] ||
  npm install --prefix $out/node --no-audit --no-fund --silent astronomy-engine >/dev/null
/usr/bin/python3 bench/moongen.py $out/new/moongen $out/base/moongen "$base" $out/node docs/performance.md \
  $out/thread_floor

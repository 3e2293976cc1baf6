#!/usr/bin/env bash
# Runs the query's benchmarks and the micro-benchmarks from a fresh build
# and writes docs/performance.md, keeping its almanac and moongen sections
# (bench/almanac.py's and bench/moongen.sh's).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test hyperfine gawk
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DMOONRISE_BENCH=ON -DMOONRISE_TESTS=OFF >/dev/null
cmake --build build-bench -j 4 >/dev/null
# moonrise as a distribution package may build it, for comparison.
cmake -S . -B build-bench-shared -DCMAKE_BUILD_TYPE=Release -DMOONRISE_STATIC_RUNTIME=OFF -DMOONRISE_TESTS=OFF >/dev/null
cmake --build build-bench-shared -j 4 --target moonrise >/dev/null
/usr/bin/python3 bench/run.py build-bench build-bench-shared docs/performance.md

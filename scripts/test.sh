#!/usr/bin/env bash
# Installs what is missing (the tests' packages too), builds, and runs
# every test; a build that left the tests out fails here.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --test
cmake -S . -B build -DMOONRISE_TESTS=ON
cmake --build build -j "$(nproc)"
ctest --test-dir build --output-on-failure --no-tests=error -j "$(nproc)"

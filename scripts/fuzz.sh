#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS
# (default 60) from its seed corpus and regression inputs. Fails on any
# crash, leak, timeout or sanitizer report; a failing input is left in
# build-fuzz/artifacts/ (copy it to fuzz/regressions/TARGET/).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/deps.sh --test
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j 8 >/dev/null
mkdir -p build-fuzz/artifacts
status=0
# The targets as the build lists them (fuzz/CMakeLists.txt writes the list).
mapfile -t targets <build-fuzz/fuzz_targets.txt
[ "${#targets[@]}" -gt 0 ] || { echo "fuzz.sh: build-fuzz/fuzz_targets.txt names no target" >&2; exit 1; }
for t in "${targets[@]}"; do
  work=$PWD/build-fuzz/corpus/$t
  rm -rf "$work" && mkdir -p "$work"
  cp fuzz/corpus/$t/* "$work"/
  [ -d fuzz/regressions/$t ] && cp fuzz/regressions/$t/* "$work"/ 2>/dev/null || true
  log=build-fuzz/$t.log
  if ./build-fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
       -print_final_stats=1 -artifact_prefix="$PWD/build-fuzz/artifacts/$t-" "$work" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
    echo "fuzz $t: $runs executions in ${seconds}s, $cov, corpus $(ls "$work" | wc -l) inputs"
  else
    echo "fuzz $t: FAILED, see $log and build-fuzz/artifacts/"
    tail -n 40 "$log"
    status=1
  fi
done
exit $status

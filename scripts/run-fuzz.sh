#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzz build for a while, from its seed corpus in the tree,
# and prints its figures; fails when any finds something. Work corpora stay in the build
# folder between runs; findings go to BUILD/findings/TARGET.
set -uo pipefail
build=${1:?build folder}
seconds=${2:-60}
top=$(cd "$(dirname "$0")/.." && pwd)
status=0
targets=$(sed -n 's/^  \([a-z_]*_fuzz\).*/\1/p' "$top/fuzz/targets.cmake")
for target in $targets; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$build/findings/$target"
  log="$build/$target.log"
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$target/" "$corpus" "$top/fuzz/corpus/$target" > "$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  findings=$(find "$build/findings/$target" -type f | wc -l)
  echo "$target: ${runs:-?} executions in ${seconds}s, corpus $(find "$corpus" -type f | wc -l), findings $findings, exit $rc"
  if [ "$rc" -ne 0 ]; then tail -30 "$log"; status=1; fi
done
exit $status

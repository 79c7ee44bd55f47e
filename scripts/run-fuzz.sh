#!/usr/bin/env bash
# Runs each libFuzzer target of a fuzz build for a while and prints its figures; fails on
# the first finding. Corpora stay in the build folder between runs.
set -uo pipefail
build=${1:?build folder}
seconds=${2:-60}
status=0
for target in wildcard_fuzz settings_ini_fuzz; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$build/findings/$target"
  log="$build/$target.log"
  "$build/fuzz/$target" -max_total_time="$seconds" -max_len=96 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target/" "$corpus" > "$log" 2>&1
  rc=$?
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  findings=$(find "$build/findings/$target" -type f | wc -l)
  echo "$target: ${runs:-?} executions in ${seconds}s, corpus $(find "$corpus" -type f | wc -l), findings $findings, exit $rc"
  if [ "$rc" -ne 0 ]; then tail -30 "$log"; status=1; fi
done
exit $status

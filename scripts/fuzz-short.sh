#!/usr/bin/env bash
# One fuzz target's short run: every seed, then SECONDS of new inputs, with its own work
# corpus and findings folder. A finding fails the run and is left in FINDINGS.
set -uo pipefail
target=${1:?fuzz target} seeds=${2:?seed corpus} work=${3:?work folder} seconds=${4:-3}
rm -rf "$work"
mkdir -p "$work/corpus" "$work/findings"
"$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "$work/corpus" "$seeds" > "$work/log" 2>&1
rc=$?
runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | grep -o '[0-9]*$')
echo "$(basename "$target"): ${runs:-?} executions, exit $rc"
if [ "$rc" -ne 0 ]; then tail -40 "$work/log"; fi
exit $rc

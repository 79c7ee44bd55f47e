#!/usr/bin/env bash
# Start-up cost of zolm-gui against the stand-in service, beside two programs built in the
# same tree: the same-stack floor (bench/stack_floor: a widgets application with a Controls 2
# window, one text and the labs tray icon, the least this stack pays) and the smallest Qt
# Quick program (bench/minimal_quick). Measured: the time from exec to the first frame, and
# the peak resident set once the window is up. The programs take turns run by run, the
# order rotating each round, so that a busy moment of the machine falls on all of them.
# Prints the medians, the ratios, and one line saying whether zolm-gui is within its aims.
#
#   bench-startup.sh BUILD_DIR [RUNS]     (RUNS: at least 21, the default)
set -euo pipefail
root=$(dirname "$(dirname "$(realpath "$0")")")
min_runs=21

if [ "${1:-}" != "--inside" ]; then
  build=$(realpath "$1")
  runs=${2:-$min_runs}
  if ! [ "$runs" -ge "$min_runs" ] 2>/dev/null; then
    echo "bench-startup: RUNS must be a number of at least $min_runs" >&2
    exit 2
  fi
  out="$build/bench-startup"
  rm -rf "$out"
  mkdir -p "$out"
  "$root/scripts/stage-product-tree.sh" "$build" "$out/stage"
  status=0
  "$root/scripts/run-in-product-tree.sh" "$out/stage" "$0" --inside "$build" "$out" "$runs" || status=$?
  rm -rf "$out/stage"
  exit "$status"
fi

build=$2
export ARTIFACTS=$3
runs=$4
source "$root/tests/e2e/lib.sh"
trap stop_started EXIT

# zolm-gui's aim: first frame and peak memory at most this many times the floor's.
aim=1.25
programs=(zolm-gui stack_floor minimal_quick)
declare -A command=(
  [zolm-gui]=$ZOLM_GUI
  [stack_floor]=$build/bench/stack_floor/stack_floor
  [minimal_quick]=$build/bench/minimal_quick/minimal_quick
)

start_xvfb
start_service "$ZOLM_DEMO_SCENARIO"

# One start in the environment every program gets: prints "SECONDS_TO_FIRST_FRAME PEAK_RSS_KIB".
measure() {
  local log="$ARTIFACTS/run.log" pid first="" stamp="" start i
  start=$(date +%s.%N)
  QT_QUICK_BACKEND=software \
  QT_LOGGING_RULES="qt.scenegraph.time.renderloop.debug=true" \
  QT_MESSAGE_PATTERN="%{time yyyy-MM-dd hh:mm:ss.zzz} %{category}" \
    "$@" >"$log" 2>&1 &
  pid=$!
  for i in $(seq 200); do
    stamp=$(awk '$3 == "qt.scenegraph.time.renderloop" { print $1 " " $2; exit }' "$log")
    [ -n "$stamp" ] && break
    sleep 0.05
  done
  [ -n "$stamp" ] && first=$(awk -v a="$start" -v b="$(date -d "$stamp" +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
  # Settle: the connection is made, the first page and the tray icon built within the next seconds.
  sleep 2
  local rss
  rss=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  [ -n "$first" ] || { echo "no frame from $1" >&2; return 1; }
  echo "$first $rss"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for program in "${programs[@]}"; do
  : >"$ARTIFACTS/$program.frames"
  : >"$ARTIFACTS/$program.rss"
done
count=${#programs[@]}
for ((run = 0; run < runs; run++)); do
  for ((k = 0; k < count; k++)); do
    program=${programs[(run + k) % count]}
    result=$(measure "${command[$program]}")
    echo "${result% *}" >>"$ARTIFACTS/$program.frames"
    echo "${result#* }" >>"$ARTIFACTS/$program.rss"
  done
done

declare -A frame rss
for program in "${programs[@]}"; do
  frame[$program]=$(median <"$ARTIFACTS/$program.frames")
  rss[$program]=$(median <"$ARTIFACTS/$program.rss")
done

echo "medians of $runs runs each, the programs taking turns"
printf "%-14s %18s %16s\n" program "first frame (ms)" "peak RSS (MiB)"
for program in "${programs[@]}"; do
  awk -v p="$program" -v f="${frame[$program]}" -v r="${rss[$program]}" \
    'BEGIN { printf "%-14s %18.0f %16.1f\n", p, f * 1000, r / 1024 }'
done
ratio_line() {
  awk -v n="$1" -v a="${frame[zolm-gui]}" -v b="${frame[$2]}" -v c="${rss[zolm-gui]}" -v d="${rss[$2]}" \
    'BEGIN { printf "%-14s %18.2f %16.2f\n", n, a / b, c / d }'
}
ratio_line "x stack_floor" stack_floor
ratio_line "x minimal" minimal_quick

# The verdict against the floor, with the distance to the minimal program beside it.
awk -v aim="$aim" -v a="${frame[zolm-gui]}" -v b="${frame[stack_floor]}" -v m="${frame[minimal_quick]}" \
    -v c="${rss[zolm-gui]}" -v d="${rss[stack_floor]}" -v n="${rss[minimal_quick]}" '
  function verdict(r) { return r <= aim ? "UNDER" : "OVER" }
  BEGIN {
    f = a / b; r = c / d
    printf "aim (at most %.2fx the same-stack floor): first frame %s (%.2fx floor, %.2fx minimal), " \
           "peak memory %s (%.2fx floor, %.2fx minimal)\n", aim, verdict(f), f, a / m, verdict(r), r, c / n
  }'

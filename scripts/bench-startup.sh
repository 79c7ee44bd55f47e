#!/usr/bin/env bash
# Start-up cost of zolm-gui against the stand-in service, beside the smallest Qt Quick
# program built in the same tree: the time from exec to the first frame of the main window,
# and the peak resident set once the window is up. Prints the medians and the ratios.
#
#   bench-startup.sh BUILD_DIR [RUNS]
set -euo pipefail
root=$(dirname "$(dirname "$(realpath "$0")")")

if [ "${1:-}" != "--inside" ]; then
  build=$(realpath "$1")
  runs=${2:-5}
  out="$build/bench-startup"
  rm -rf "$out"
  mkdir -p "$out"
  DESTDIR="$out/stage" cmake --install "$build" >/dev/null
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

start_xvfb
start_service "$ZOLM_DEMO_SCENARIO"

# One start: prints "SECONDS_TO_FIRST_FRAME PEAK_RSS_KIB".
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
  # Settle: the connection is made and the first page built within the next seconds.
  sleep 2
  local rss
  rss=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  [ -n "$first" ] || { echo "no frame from $1" >&2; return 1; }
  echo "$first $rss"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

declare -A frame rss
for program in zolm-gui minimal_quick; do
  : >"$ARTIFACTS/$program.frames"
  : >"$ARTIFACTS/$program.rss"
  for _ in $(seq "$runs"); do
    if [ "$program" = zolm-gui ]; then
      result=$(measure "$ZOLM_GUI")
    else
      result=$(measure "$build/bench/minimal_quick/minimal_quick")
    fi
    echo "${result% *}" >>"$ARTIFACTS/$program.frames"
    echo "${result#* }" >>"$ARTIFACTS/$program.rss"
  done
  frame[$program]=$(median <"$ARTIFACTS/$program.frames")
  rss[$program]=$(median <"$ARTIFACTS/$program.rss")
done

printf "%-14s %18s %16s\n" program "first frame (ms)" "peak RSS (MiB)"
for program in zolm-gui minimal_quick; do
  awk -v p="$program" -v f="${frame[$program]}" -v r="${rss[$program]}" \
    'BEGIN { printf "%-14s %18.0f %16.1f\n", p, f * 1000, r / 1024 }'
done
awk -v a="${frame[zolm-gui]}" -v b="${frame[minimal_quick]}" -v c="${rss[zolm-gui]}" -v d="${rss[minimal_quick]}" \
  'BEGIN { printf "ratio          %18.2f %16.2f   (aim: at most 1.5)\n", a / b, c / d }'

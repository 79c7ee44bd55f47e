#!/usr/bin/env bash
# Start-up cost of zolm-gui against the stand-in service, beside two programs built in the
# same tree: the same-stack floor (bench/stack_floor: a widgets application with a Controls 2
# window, one text and the labs tray icon, the least this stack pays) and the smallest Qt
# Quick program (bench/minimal_quick). Measured: the time from exec to the first frame, the
# peak resident set once the window is up, and for zolm-gui the time from exec to the main
# page shown with the service's data (its "page shown: MainWindow" line), of which the wait
# for the connection's first check, a second after the connection object is made, is told
# apart. The programs take turns run by run, the order rotating each round, so that a busy
# moment of the machine falls on all of them. Prints the medians, the ratios, and one line
# saying whether zolm-gui is within its aims.
#
# With --pieces, the breakdown instead: zolm-gui beside itself with one piece switched off
# at a time (bench/startup_pieces; the translation by hiding its file in the staged tree),
# the shell alone (every piece off) and the floor, taking turns in the same way; a piece
# costs what the program saves without it (beside the program built the same way, run from
# the build tree), the shell what it costs above the floor.
#
#   bench-startup.sh [--pieces] BUILD_DIR [RUNS]     (RUNS: at least 21, the default)
#
# ZOLM_GUI_BEFORE=PROGRAM adds another build's zolm-gui to the turns, run in this build's
# product tree (a path that the private mount namespace leaves in place: not under /tmp,
# /run, /opt or /var), and prints its figures beside this one's.
set -euo pipefail
root=$(dirname "$(dirname "$(realpath "$0")")")
min_runs=21

if [ "${1:-}" != "--inside" ]; then
  mode=aims
  if [ "${1:-}" = "--pieces" ]; then
    mode=pieces
    shift
  fi
  build=$(realpath "$1")
  runs=${2:-$min_runs}
  if ! [ "$runs" -ge "$min_runs" ] 2>/dev/null; then
    echo "bench-startup: RUNS must be a number of at least $min_runs" >&2
    exit 2
  fi
  if [ "$mode" = pieces ] && ! [ -x "$build/bench/startup_pieces/zolm-gui-without-shell" ]; then
    echo "bench-startup: no breakdown programs in $build (configure it with -DZOLM_BUILD_BENCH=ON)" >&2
    exit 2
  fi
  out="$build/bench-startup"
  [ "$mode" = pieces ] && out="$build/bench-startup-pieces"
  rm -rf "$out"
  mkdir -p "$out"
  exec "$root/scripts/run-in-staged-tree.sh" "$build" "$out/stage" "$0" --inside "$mode" "$build" "$out" "$runs"
fi

mode=$2
build=$3
export ARTIFACTS=$4
runs=$5
source "$root/tests/e2e/lib.sh"
trap stop_started EXIT

# zolm-gui's aim: first frame and peak memory at most this many times the floor's.
aim=1.25
pieces="$build/bench/startup_pieces"
translation=/opt/morvantis/zolm/shared/loc/en.qm
declare -A command=(
  [zolm-gui]=$ZOLM_GUI
  [stack_floor]=$build/bench/stack_floor/stack_floor
  [minimal_quick]=$build/bench/minimal_quick/minimal_quick
)
# What each breakdown program leaves out, and the file of the product tree it hides.
declare -A without=([zolm-gui]="nothing (zolm-gui as installed)")
declare -A hides=()
if [ "$mode" = pieces ]; then
  programs=(zolm-gui)
  while IFS='|' read -r name what; do
    programs+=("$name")
    without[$name]=$what
    command[$name]=$pieces/zolm-gui-without-${name#without-}
  done <<'PIECES'
without-nothing|nothing (zolm-gui built beside the pieces)
without-fonts|the fonts
without-translation|the translation
without-popup-window|the notification window
without-popups|the notification window and its model
without-first-page|the no-connection page (the first frame's page)
without-first-page-model|the no-connection page's model
without-main-page|the main page
without-main-page-model|the main page's model
without-tray|the tray icon
without-shell|all of them (the shell alone)
PIECES
  command[without-translation]=$pieces/zolm-gui-without-nothing
  hides=([without-translation]=$translation [without-shell]=$translation)
  programs+=(stack_floor)
else
  # Another build's program beside this one, for a before and after in one run.
  zolm_programs=(zolm-gui)
  if [ -n "${ZOLM_GUI_BEFORE:-}" ]; then
    zolm_programs+=(zolm-gui-before)
    command[zolm-gui-before]=$ZOLM_GUI_BEFORE
  fi
  programs=("${zolm_programs[@]}" stack_floor minimal_quick)
fi

start_xvfb
start_service "$ZOLM_DEMO_SCENARIO"

# The moment of the first line of LOG that matches the awk condition COND, in seconds after
# START, or nothing.
seconds_to() {
  local log=$1 cond=$2 start=$3 stamp
  stamp=$(awk "$cond { print \$1 \" \" \$2; exit }" "$log")
  [ -n "$stamp" ] || return 0
  awk -v a="$start" -v b="$(date -d "$stamp" +%s.%N)" 'BEGIN { printf "%.3f", b - a }'
}

# One start of PROGRAM in the environment every program gets: prints "SECONDS_TO_FIRST_FRAME
# PEAK_RSS_KIB SECONDS_TO_MAIN_PAGE SECONDS_TO_FIRST_CHECK", the last two "-" for a program
# without pages.
measure() {
  local program=$1 log="$ARTIFACTS/run.log" pid first="" main="" check="" start i rss
  local hidden=${hides[$program]:-}
  [ -z "$hidden" ] || mv "$hidden" "$hidden.off"
  start=$(date +%s.%N)
  QT_QUICK_BACKEND=software \
  QT_LOGGING_RULES="qt.scenegraph.time.renderloop.debug=true" \
  QT_MESSAGE_PATTERN="%{time yyyy-MM-dd hh:mm:ss.zzz} %{category} %{message}" \
    "${command[$program]}" >"$log" 2>&1 &
  pid=$!
  for i in $(seq 200); do
    first=$(seconds_to "$log" '$3 == "qt.scenegraph.time.renderloop"' "$start")
    [ -n "$first" ] && break
    sleep 0.05
  done
  # Settle: the connection is made, the first page and the tray icon built within the next
  # seconds; the main page, where there is one, is waited for.
  sleep 2
  if [ "$program" != stack_floor ] && [ "$program" != minimal_quick ]; then
    for i in $(seq 200); do
      main=$(seconds_to "$log" '/ page shown: MainWindow/' "$start")
      [ -n "$main" ] && break
      sleep 0.05
    done
    # The connection's first check is when the no-connection page learns of the product.
    check=$(seconds_to "$log" '/ page shown: NoConnection\/no-access/' "$start")
    [ -n "$check" ] || check=$main
  fi
  rss=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  [ -z "$hidden" ] || mv "$hidden.off" "$hidden"
  [ -n "$first" ] || { echo "no frame from $program" >&2; return 1; }
  if [ "$program" != stack_floor ] && [ "$program" != minimal_quick ] && [ -z "$main" ]; then
    echo "no main page from $program" >&2
    return 1
  fi
  echo "$first $rss ${main:--} ${check:--}"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
load() { cut -d' ' -f1 /proc/loadavg; }

for program in "${programs[@]}"; do
  for figure in frames rss main check; do
    : >"$ARTIFACTS/$program.$figure"
  done
done
load_before=$(load)
count=${#programs[@]}
for ((run = 0; run < runs; run++)); do
  for ((k = 0; k < count; k++)); do
    program=${programs[(run + k) % count]}
    result=$(measure "$program")
    read -r f r m c <<<"$result"
    echo "$f" >>"$ARTIFACTS/$program.frames"
    echo "$r" >>"$ARTIFACTS/$program.rss"
    [ "$m" = - ] || echo "$m" >>"$ARTIFACTS/$program.main"
    [ "$c" = - ] || echo "$c" >>"$ARTIFACTS/$program.check"
  done
done
load_after=$(load)

declare -A frame rss main check
for program in "${programs[@]}"; do
  frame[$program]=$(median <"$ARTIFACTS/$program.frames")
  rss[$program]=$(median <"$ARTIFACTS/$program.rss")
  main[$program]=$(median <"$ARTIFACTS/$program.main")
  check[$program]=$(median <"$ARTIFACTS/$program.check")
done

echo "medians of $runs runs each, the programs taking turns; load average $load_before at the start, $load_after at the end"

if [ "$mode" = pieces ]; then
  printf "%-48s %12s %10s %12s %10s\n" "switched off" "first frame" "peak RSS" "piece costs" ""
  printf "%-48s %12s %10s %12s %10s\n" "" "(ms)" "(MiB)" "(ms)" "(MiB)"
  for program in "${programs[@]}"; do
    # A piece costs what zolm-gui saves without it, both run from the build tree; the shell
    # what it costs above the floor.
    label=${without[$program]:-$program}
    a=${frame[without-nothing]} b=${frame[$program]} c=${rss[without-nothing]} d=${rss[$program]}
    if [ "$program" = without-shell ]; then
      a=${frame[$program]} b=${frame[stack_floor]} c=${rss[$program]} d=${rss[stack_floor]}
    fi
    awk -v l="$label" -v f="${frame[$program]}" -v r="${rss[$program]}" -v p="$program" \
        -v a="$a" -v b="$b" -v c="$c" -v d="$d" 'BEGIN {
      if (p == "zolm-gui" || p == "without-nothing" || p == "stack_floor")
        printf "%-48s %12.0f %10.1f\n", l, f * 1000, r / 1024
      else
        printf "%-48s %12.0f %10.1f %12.0f %10.1f\n", l, f * 1000, r / 1024, (a - b) * 1000, (c - d) / 1024
    }'
  done
  awk -v a="${frame[without-nothing]}" -v b="${frame[stack_floor]}" -v c="${rss[without-nothing]}" -v d="${rss[stack_floor]}" \
    'BEGIN { printf "%-48s %12.0f %10.1f\n", "zolm-gui above the floor", (a - b) * 1000, (c - d) / 1024 }'
  exit 0
fi

printf "%-16s %18s %16s\n" program "first frame (ms)" "peak RSS (MiB)"
for program in "${programs[@]}"; do
  awk -v p="$program" -v f="${frame[$program]}" -v r="${rss[$program]}" \
    'BEGIN { printf "%-16s %18.0f %16.1f\n", p, f * 1000, r / 1024 }'
done
ratio_line() {
  awk -v n="$1" -v a="${frame[$3]}" -v b="${frame[$2]}" -v c="${rss[$3]}" -v d="${rss[$2]}" \
    'BEGIN { printf "%-16s %18.2f %16.2f\n", n, a / b, c / d }'
}
for program in "${zolm_programs[@]}"; do
  [ "$program" = zolm-gui ] || echo "$program:"
  ratio_line "x stack_floor" stack_floor "$program"
  ratio_line "x minimal" minimal_quick "$program"
done

# What a user waits for, against the floor's first frame; the connection's first check comes
# a second after the connection object is made, and the main page cannot come before it.
for program in "${zolm_programs[@]}"; do
  awk -v p="$program" -v m="${main[$program]}" -v c="${check[$program]}" -v b="${frame[stack_floor]}" 'BEGIN {
    printf "%s: main page shown (exec to \"page shown: MainWindow\", the service up): %.0f ms, %.2fx the floor'"'"'s first frame\n", p, m * 1000, m / b
    printf "  exec to the connection'"'"'s first check (its 1000 ms wait included): %.0f ms\n", c * 1000
    printf "  after the check (the role, the main page and its data): %.0f ms, %.2fx the floor'"'"'s first frame\n", (m - c) * 1000, (m - c) / b
  }'
done

# The verdict against the floor, with the distance to the minimal program beside it.
awk -v aim="$aim" -v a="${frame[zolm-gui]}" -v b="${frame[stack_floor]}" -v m="${frame[minimal_quick]}" \
    -v c="${rss[zolm-gui]}" -v d="${rss[stack_floor]}" -v n="${rss[minimal_quick]}" '
  function verdict(r) { return r <= aim ? "UNDER" : "OVER" }
  BEGIN {
    f = a / b; r = c / d
    printf "aim (at most %.2fx the same-stack floor): first frame %s (%.2fx floor, %.2fx minimal), " \
           "peak memory %s (%.2fx floor, %.2fx minimal)\n", aim, verdict(f), f, a / m, verdict(r), r, c / n
  }'

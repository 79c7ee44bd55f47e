#!/usr/bin/env bash
# Where zolm-gui's start-up goes, in figures that do not depend on the machine's load: the
# instructions from exec to the first frame (callgrind, counted by the start-up probe that is
# preloaded into each program, bench/startup_probe) of zolm-gui beside the same-stack floor
# and the smallest Qt Quick program, the functions that take most of them, and what the
# resident memory is made of at the first frame and once the main page is shown (from the
# process's own memory map: heap, thread stacks, libraries, the rest).
#
#   profile-startup.sh [--pieces] BUILD_DIR [OUT_DIR]     (OUT_DIR: BUILD_DIR/profile-startup)
#
# With --pieces, the breakdown in instructions instead: the programs of bench/startup_pieces,
# each zolm-gui with one piece switched off (the translation by hiding its file), beside
# zolm-gui built the same way; a piece costs what the program saves without it.
#
# ZOLM_GUI_BEFORE=PROGRAM adds another build's zolm-gui, as in bench-startup.sh. The build
# needs -DZOLM_BUILD_BENCH=ON (for the probe) and valgrind. Each program runs against the
# stand-in service with its demo scenario, in a private product tree, under Xvfb.
set -euo pipefail
root=$(dirname "$(dirname "$(realpath "$0")")")

if [ "${1:-}" != "--inside" ]; then
  mode=aims
  if [ "${1:-}" = "--pieces" ]; then
    mode=pieces
    shift
  fi
  build=$(realpath "$1")
  out=$(realpath -m "${2:-$build/profile-startup}")
  probe="$build/bench/startup_probe/libzolm_startup_probe.so"
  if ! [ -f "$probe" ]; then
    echo "profile-startup: no start-up probe in $build (configure it with -DZOLM_BUILD_BENCH=ON)" >&2
    exit 2
  fi
  command -v valgrind >/dev/null || { echo "profile-startup: valgrind is missing" >&2; exit 2; }
  rm -rf "$out"
  mkdir -p "$out"
  exec "$root/scripts/run-in-staged-tree.sh" "$build" "$out/stage" "$0" --inside "$build" "$out" "$probe" "$mode"
fi

build=$2
export ARTIFACTS=$3
probe=$4
mode=$5
source "$root/tests/e2e/lib.sh"
trap stop_started EXIT

declare -A command=(
  [zolm-gui]=$ZOLM_GUI
  [stack_floor]=$build/bench/stack_floor/stack_floor
  [minimal_quick]=$build/bench/minimal_quick/minimal_quick
)
programs=(zolm-gui)
if [ -n "${ZOLM_GUI_BEFORE:-}" ]; then
  programs+=(zolm-gui-before)
  command[zolm-gui-before]=$ZOLM_GUI_BEFORE
fi
programs+=(stack_floor minimal_quick)
translation=/opt/morvantis/zolm/shared/loc/en.qm
declare -A hides=()
if [ "$mode" = pieces ]; then
  programs=()
  for piece in "$build"/bench/startup_pieces/zolm-gui-without-*; do
    name=${piece##*/zolm-gui-}
    programs+=("$name")
    command[$name]=$piece
  done
  programs+=(without-translation stack_floor)
  command[without-translation]=$build/bench/startup_pieces/zolm-gui-without-nothing
  hides=([without-translation]=$translation [without-shell]=$translation)
fi

start_xvfb
start_service "$ZOLM_DEMO_SCENARIO"

# Every program gets the environment of the start-up benchmark.
run_program() {
  local program=$1 hidden=${hides[$1]:-} status=0
  shift
  [ -z "$hidden" ] || mv "$hidden" "$hidden.off"
  QT_QUICK_BACKEND=software LD_PRELOAD="$probe" "$@" "${command[$program]}" || status=$?
  [ -z "$hidden" ] || mv "$hidden.off" "$hidden"
  return "$status"
}

# Instructions to the first frame: the probe dumps the counts there and ends the process.
# Under callgrind's slowdown the program's clocks run 50 times slower, so that its timers
# (the connection's first check) still come after the first frame as at full speed.
for program in "${programs[@]}"; do
  dir="$ARTIFACTS/$program"
  mkdir -p "$dir"
  ZOLM_PROBE_EXIT_AT=first-frame ZOLM_PROBE_CLOCK_DIVISOR=50 \
    run_program "$program" valgrind --tool=callgrind --callgrind-out-file="$dir/callgrind.%p" \
      --dump-instr=no --collect-atstart=yes >"$dir/callgrind.log" 2>&1 || true
  # The probe's dump is part 1; what follows it, to the process's end, the last part.
  dump=$(ls "$dir"/callgrind.*.1 2>/dev/null | head -n1)
  if [ -z "$dump" ] || ! grep -q 'startup-probe: first-frame' "$dir/callgrind.log"; then
    echo "no first frame from $program under callgrind (see $dir/callgrind.log)" >&2
    exit 1
  fi
  mv "$dump" "$dir/first-frame.callgrind"
  rm -f "$dir"/callgrind.[0-9]*
  callgrind_annotate --threshold=100 --inclusive=yes "$dir/first-frame.callgrind" >"$dir/inclusive.txt" 2>/dev/null || true
  callgrind_annotate --threshold=100 "$dir/first-frame.callgrind" >"$dir/self.txt" 2>/dev/null || true
done

total_ir() { awk '/^(summary|totals):/ { print $2; exit }' "$1"; }

if [ "$mode" = pieces ]; then
  echo "instructions from exec to the first frame (callgrind, software renderer)"
  base=$(total_ir "$ARTIFACTS/without-nothing/first-frame.callgrind")
  floor=$(total_ir "$ARTIFACTS/stack_floor/first-frame.callgrind")
  for program in "${programs[@]}"; do
    ir=$(total_ir "$ARTIFACTS/$program/first-frame.callgrind")
    awk -v p="$program" -v i="$ir" -v b="$base" -v f="$floor" 'BEGIN {
      if (p == "without-nothing" || p == "stack_floor")
        printf "  %-28s %8.1f M\n", p, i / 1e6
      else if (p == "without-shell")
        printf "  %-28s %8.1f M  the shell alone costs %6.1f M above the floor\n", p, i / 1e6, (i - f) / 1e6
      else
        printf "  %-28s %8.1f M  the piece costs %6.1f M\n", p, i / 1e6, (b - i) / 1e6
    }'
  done
  exit 0
fi

# Memory: a full-speed run each, the map taken at the first frame and, for zolm-gui, when the
# main page is shown.
for program in "${programs[@]}"; do
  dir="$ARTIFACTS/$program"
  exit_at=first-frame
  case $program in zolm-gui*) exit_at=main-page ;; esac
  ZOLM_PROBE_OUT="$dir" ZOLM_PROBE_EXIT_AT=$exit_at run_program "$program" timeout 60 >"$dir/run.log" 2>&1 || true
  [ -f "$dir/$exit_at.smaps" ] || { echo "no $exit_at from $program (see $dir/run.log)" >&2; exit 1; }
done

# What a map's resident pages are: the heap (brk and anonymous maps that are no stack), thread
# stacks (an anonymous map right after a guard page), Qt's and the system's libraries, the
# program's own libraries, the rest; and the peak.
smaps_breakdown() {
  local smaps=$1 status=$2
  awk -v hwm="$(awk '/^VmHWM:/ { print $2 }' "$status")" '
    function flush() {
      if (name == "") return
      kind = "other"
      if (path == "[heap]") kind = "heap"
      else if (path == "[stack]") kind = "stacks"
      else if (path ~ /^\//) {
        if (path ~ /\/opt\/morvantis\/|\/work\//) kind = "own code"
        else if (path ~ /\.so/) kind = "libraries"
        else kind = "files"
      } else if (path == "") {
        kind = (prevGuard && size >= 8192 - 8 && size <= 8192 + 8) ? "stacks" : "heap"
      }
      sum[kind] += rss
      total += rss
      prevGuard = (path == "" && perms ~ /^---/)
    }
    /^[0-9a-f]+-[0-9a-f]+ / {
      flush()
      name = $1; perms = $2; path = $6; size = 0; rss = 0
      next
    }
    /^Size:/ { size = $2 }
    /^Rss:/ { rss = $2 }
    END {
      flush()
      printf "%8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f %8.1f", \
        total / 1024, sum["heap"] / 1024, sum["stacks"] / 1024, sum["libraries"] / 1024, \
        sum["own code"] / 1024, (sum["files"] + sum["other"]) / 1024, hwm / 1024, 0
    }' "$smaps"
}

echo "instructions from exec to the first frame (callgrind, software renderer)"
floor_ir=$(total_ir "$ARTIFACTS/stack_floor/first-frame.callgrind")
for program in "${programs[@]}"; do
  ir=$(total_ir "$ARTIFACTS/$program/first-frame.callgrind")
  awk -v p="$program" -v i="$ir" -v f="$floor_ir" \
    'BEGIN { printf "  %-16s %8.1f M  %5.2fx the floor, %+8.1f M\n", p, i / 1e6, i / f, (i - f) / 1e6 }'
done

echo "resident memory (MiB): total, heap, thread stacks, libraries, own code, the rest; peak"
for program in "${programs[@]}"; do
  dir="$ARTIFACTS/$program"
  for mark in first-frame main-page; do
    [ -f "$dir/$mark.smaps" ] || continue
    read -r t h s l o r p _ <<<"$(smaps_breakdown "$dir/$mark.smaps" "$dir/$mark.status")"
    threads=$(wc -l <"$dir/$mark.threads")
    printf "  %-16s %-12s total %6.1f  heap %6.1f  stacks %5.1f  libraries %6.1f  own %5.1f  rest %5.1f  peak %6.1f  threads %d\n" \
      "$program" "$mark" "$t" "$h" "$s" "$l" "$o" "$r" "$p" "$threads"
  done
done
echo "(the callgrind dumps and the functions by inclusive count are in $ARTIFACTS/PROGRAM/)"

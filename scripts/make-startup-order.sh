#!/usr/bin/env bash
# Writes the start-up orders the link lays zolm-gui and its loader library out by
# (app/startup.order, platform/app_core_legacy/startup.order): the functions each runs from
# exec until the main page is shown with the service's data, the tray and the notification
# window made, as callgrind finds them, against the stand-in service with its demo scenario.
# Each build given is run once and the lists are merged, so that one order serves the
# optimisation levels that inline differently (the default build and the benchmark's):
#
#   make-startup-order.sh BUILD_DIR...     (needs valgrind)
#
# A function missing from the order only lies among the rest; tests/scripts/startup_order_test.sh
# says when the order no longer fits the program.
set -euo pipefail
root=$(dirname "$(dirname "$(realpath "$0")")")

if [ "${1:-}" != "--inside" ]; then
  [ "$#" -ge 1 ] || { echo "usage: $0 BUILD_DIR..." >&2; exit 2; }
  command -v valgrind >/dev/null || { echo "make-startup-order: valgrind is missing" >&2; exit 2; }
  out=$(mktemp -d /tmp/startup-order.XXXXXX)
  trap 'rm -rf "$out"' EXIT
  for build in "$@"; do
    build=$(realpath "$build")
    [ -x "$build/app/zolm-gui" ] || { echo "make-startup-order: no zolm-gui in $build" >&2; exit 2; }
    run="$out/$(basename "$build")-$RANDOM"
    mkdir -p "$run"
    "$root/scripts/run-in-staged-tree.sh" "$build" "$run/stage" "$0" --inside "$run"
  done
  # Callgrind names each function's object; the names are the linker's (--demangle=no).
  write_order() {
    local object=$1 file=$2
    {
      echo "# Start-up order of $object: written by scripts/make-startup-order.sh, do not edit."
      for dump in "$out"/*/callgrind.out; do
        python3 - "$dump" "$object" <<'PY'
import re, sys

names = {"ob": {}, "fn": {}}

def name(kind, value):
    match = re.match(r"\((\d+)\)(?: (.*))?$", value)
    if not match:
        return value
    if match.group(2) is not None:
        names[kind][match.group(1)] = match.group(2)
    return names[kind][match.group(1)]

ran = set()
current_object = current_function = None
after_call = False
with open(sys.argv[1], errors="replace") as dump:
    for line in dump:
        line = line.rstrip("\n")
        if line.startswith(("ob=", "cob=")):
            value = name("ob", line.split("=", 1)[1])
            if line.startswith("ob="):
                current_object = value
        elif line.startswith(("fn=", "cfn=")):
            value = name("fn", line.split("=", 1)[1])
            if line.startswith("fn="):
                current_function = value
        elif line.startswith("calls="):
            after_call = True
        elif line[:1].isdigit() or line[:1] in "+-*":
            # A call's cost line is the callee's; the function's own lines are what it ran.
            if after_call:
                after_call = False
            elif current_object and current_object.endswith("/" + sys.argv[2]):
                ran.add(current_function)
# Code without a symbol (the C runtime's) shows as its address and cannot be placed.
for function in ran:
    if function and not function.startswith(("0x", "(")):
        print(function)
PY
      done | sort -u
    } >"$root/$file"
    echo "make-startup-order: $file: $(($(wc -l <"$root/$file") - 1)) functions"
  }
  write_order zolm-gui app/startup.order
  write_order libapp_core_legacy.so platform/app_core_legacy/startup.order
  exit 0
fi

export ARTIFACTS=$2
source "$root/tests/e2e/lib.sh"
trap stop_started EXIT
start_xvfb
start_service "$ZOLM_DEMO_SCENARIO"
QT_QUICK_BACKEND=software valgrind --tool=callgrind --demangle=no --dump-instr=no \
  --callgrind-out-file="$ARTIFACTS/callgrind.out" "$ZOLM_GUI" >"$ARTIFACTS/gui.log" 2>&1 &
gui=$!
started_pids+=("$gui")
for i in $(seq 1200); do
  grep -q " page shown: MainWindow" "$ARTIFACTS/gui.log" && break
  sleep 0.1
done
grep -q " page shown: MainWindow" "$ARTIFACTS/gui.log" || { cat "$ARTIFACTS/gui.log" >&2; fail "no main page under callgrind"; }
# The tray and the notification window are made after the first frame; a few repaint ticks.
sleep 3
kill "$gui"
wait "$gui" 2>/dev/null || true
forget_started "$gui"
[ -s "$ARTIFACTS/callgrind.out" ] || fail "callgrind wrote nothing"

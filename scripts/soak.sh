#!/usr/bin/env bash
# The program against a service that keeps going away: the stand-in service killed (SIGKILL
# and SIGTERM in turn) and started again RESTARTS times at random moments while the pages
# are visited in turn, then a flood of FLOOD events at full speed. At the end the program
# must still answer (SIGUSR1 shows its window, a page can be pushed), every flooded event
# must be in the service's journal, paged through 100 rows at a time, and no process may
# have written a sanitizer report. Prints the figures: reconnect times, and the memory,
# threads and descriptors of both processes before, after the restarts and after the flood.
#
#   soak.sh BUILD_DIR ARTIFACTS_DIR
#
# RESTARTS (100) and FLOOD (100000) may be set in the environment.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../tests/e2e/lib.sh"
enter_product_tree "$0" "$@"
trap 'stop_soak_service; stop_started' EXIT

restarts=${RESTARTS:-100}
flood=${FLOOD:-100000}
# Flooded events are told apart by their dates, long before any other in the journal.
flood_first_date=1000000000
back_button="24 54"

# "RSS_KIB THREADS DESCRIPTORS" of a process.
stats() {
  local pid=$1 rss threads fds
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
  fds=$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 | wc -l)
  echo "$rss $threads $fds"
}

report() {
  local when=$1 g s
  g=($(stats "$gui_pid"))
  s=($(stats "$soak_service"))
  printf '%-16s program: RSS %6d KiB, %3d threads, %3d descriptors; service: RSS %6d KiB, %3d threads, %3d descriptors\n' \
    "$when" "${g[0]}" "${g[1]}" "${g[2]}" "${s[0]}" "${s[1]}" "${s[2]}" | tee -a "$ARTIFACTS/figures.txt"
  eval "${when//[^a-z]/_}_service=(${s[*]})"
}

# The service is not in started_pids: its pid changes a hundred times, and only the one
# alive is ever signalled.
soak_service=""
start_soak_service() {
  "$ZOLM_SERVICE" --scenario "$ZOLM_DEMO_SCENARIO" --flood "$flood:$flood_first_date" \
    >>"$ARTIFACTS/zolm-product-service.out" 2>>"$ARTIFACTS/zolm-product-service.err" &
  soak_service=$!
  local i
  for i in $(seq 100); do
    [ -S /run/bl4control ] && return 0
    sleep 0.05
  done
  fail "the service did not open its socket"
}
stop_soak_service() {
  local signal=${1:-TERM}
  [ -n "$soak_service" ] || return 0
  kill "-$signal" "$soak_service" 2>/dev/null || true
  wait "$soak_service" 2>/dev/null || true
  soak_service=""
  rm -f /run/bl4control
}

# Waits up to $2 seconds for a page whose name starts with $1; prints the seconds taken.
wait_for_page_prefix() {
  local want=$1 limit=$2 start now
  start=$(date +%s.%N)
  while :; do
    now=$(date +%s.%N)
    case "$(current_page)" in "$want"*)
      awk -v a="$start" -v b="$now" 'BEGIN { printf "%.2f\n", b - a }'; return 0 ;;
    esac
    awk -v a="$start" -v b="$now" -v l="$limit" 'BEGIN { exit !(b - a > l) }' && return 1
    sleep 0.05
  done
}

pages=(MainWindow ScanTasks Reports Storage Settings Support)
visit_failures=0
# Pushes page $1 from the main page and goes back; a page that does not come (the service
# may be gone already) counts as a miss, not a failure.
visit() {
  local page=$1 ww wh
  read -r _ _ _ ww wh <<<"$(main_window)"
  case "$page" in
    MainWindow) return 0 ;;
    ScanTasks) click_in_window $((ww / 4)) $((wh * 7 / 10)) ;;
    Reports) click_in_window 95 508 ;;
    Storage) click_in_window 277 508 ;;
    Settings) click_in_window 460 508 ;;
    Support) click_in_window 636 508 ;;
  esac
  if wait_for_page_prefix "$page" 10 >/dev/null; then
    click_in_window $back_button
  else
    visit_failures=$((visit_failures + 1))
  fi
}

start_xvfb
start_soak_service
start_gui
wait_for_page MainWindow 30 01-main >/dev/null || fail "the main page did not show"
sleep 2
: >"$ARTIFACTS/figures.txt"
report "before"

reconnects=()
for ((i = 1; i <= restarts; i++)); do
  visit "${pages[i % ${#pages[@]}]}"
  sleep "0.$((RANDOM % 10))"
  if ((i % 2)); then signal=KILL; else signal=TERM; fi
  stop_soak_service "$signal"
  wait_for_page_prefix NoConnection 15 >/dev/null || fail "restart $i: the program did not see the service go"
  sleep "0.$((RANDOM % 10))"
  start_soak_service
  seconds=$(wait_for_page MainWindow 30 main-again) || fail "restart $i ($signal): the main page did not come back"
  reconnects+=("$seconds")
  kill -0 "$gui_pid" 2>/dev/null || fail "restart $i: the program ended"
done
rm -f "$ARTIFACTS/main-again.png"
sleep 2
report "after restarts"
sorted=($(printf '%s\n' "${reconnects[@]}" | sort -n))
n=${#sorted[@]}
echo "restarts survived: $n of $restarts; reconnect (service start to main page) median ${sorted[n / 2]} s, max ${sorted[n - 1]} s; page visits missed: $visit_failures" |
  tee -a "$ARTIFACTS/figures.txt"

kill -USR2 "$soak_service"
for i in $(seq 600); do
  grep -q "^flooded" "$ARTIFACTS/zolm-product-service.out" && break
  sleep 0.1
done
grep "^flooded" "$ARTIFACTS/zolm-product-service.out" | tail -n 1 | tee -a "$ARTIFACTS/figures.txt" ||
  fail "the flood did not end"
# The program works through what it was sent: wait until its CPU time stops growing.
last=-1
for i in $(seq 300); do
  now=$(awk '{ print $14 + $15 }' "/proc/$gui_pid/stat")
  [ "$now" = "$last" ] && break
  last=$now
  sleep 1
done
kill -0 "$gui_pid" 2>/dev/null || fail "the program ended in the flood"
report "after flood"

"$(dirname "$PROBE")/zolm-soak-journal" /run/bl4control "$flood_first_date" "$flood" | tee -a "$ARTIFACTS/figures.txt" ||
  fail "the journal does not hold every flooded event once"

# Still answering: a second start's signal shows the window, a page can be pushed.
kill -USR1 "$gui_pid"
wait_for_page MainWindow 10 02-after-flood >/dev/null || fail "after the flood: no main page"
visit Storage
wait_for_page_prefix MainWindow 10 >/dev/null || fail "after the flood: no way back from the storage page"
probe_page 03-end >/dev/null

# The service's promise: no thread or descriptor growth over the flood, memory growing by
# what the journal now holds, reported.
((after_flood_service[1] <= before_service[1])) || fail "service threads grew: ${before_service[1]} -> ${after_flood_service[1]}"
((after_flood_service[2] <= before_service[2])) || fail "service descriptors grew: ${before_service[2]} -> ${after_flood_service[2]}"

stop_soak_service TERM
stop_started
echo "soak passed"

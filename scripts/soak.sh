#!/usr/bin/env bash
# The program against a service that keeps going away: the stand-in service killed (SIGKILL
# and SIGTERM in turn) and started again RESTARTS times at random moments while the pages
# are visited in turn, then a flood of FLOOD events at full speed. At the end the program
# must still answer (SIGUSR1 shows its window, a page can be pushed), its popup window must
# hold no more than a windowful of the flood's notifications, every flooded event
# must be in the service's journal, paged through 100 rows at a time by bare queries and by
# the reports page's model, the reports page must show the first page of them, and no
# process may have written a sanitizer report. The service may not keep more threads or
# descriptors than at the start, nor, beyond what a service that stored the same flood with
# no one connected holds, as much again (its memory is reported). Prints the figures: reconnect times, the memory,
# threads and descriptors of both processes before, after the restarts and after the flood,
# and the reports page's time to its first page.
#
#   soak.sh BUILD_DIR ARTIFACTS_DIR
#
# RESTARTS (100), FLOOD (100000), SERVICE_SLACK_KIB (what the service may keep beyond
# its journal's own growth; by default that growth again, so that a service keeping what it
# pushed fails) and RESTART_SLACK_KIB (what the program may grow by from the 10th restart to
# the last, 4096) may be set in the environment; neither is compared on a sanitizer build.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../tests/e2e/lib.sh"
enter_product_tree "$0" "$@"
trap 'stop_soak_service; stop_started' EXIT

restarts=${RESTARTS:-100}
flood=${FLOOD:-100000}
service_slack_kib=${SERVICE_SLACK_KIB:-}
restart_slack_kib=${RESTART_SLACK_KIB:-4096}
# Built with a sanitizer: the resident sizes are reported, not compared.
sanitized=$(grep -l -E '^ZOLM_(ASAN|TSAN):BOOL=ON' "$(dirname "$(dirname "$PROBE")")/CMakeCache.txt" 2>/dev/null || true)
# PopupEventsModel::kMaxEntries.
max_popups=100
# Each line the program prints starts with its seconds since start, to the millisecond:
# the page's own times come from its "page shown: " lines.
export QT_MESSAGE_PATTERN='%{time process} %{message}'
# Flooded events are told apart by their dates, long before any other in the journal.
flood_first_date=1000000000
back_button="24 54"
# The reports page's controls in its window once it is 940 x 800: the scan tasks' row, the
# period's list and its last entry.
scan_tasks_source="60 530"
period_combo="304 134"
entire_period_entry="304 278"

# "RSS_KIB THREADS DESCRIPTORS" of a process.
stats() {
  local pid=$1 rss threads fds
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status")
  threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status")
  fds=$(find "/proc/$pid/fd" -mindepth 1 -maxdepth 1 | wc -l)
  echo "$rss $threads $fds"
}

declare -A program_rss
report() {
  local when=$1 g s
  g=($(stats "$gui_pid"))
  s=($(stats "$soak_service"))
  printf '%-16s program: RSS %6d KiB, %3d threads, %3d descriptors; service: RSS %6d KiB, %3d threads, %3d descriptors\n' \
    "$when" "${g[0]}" "${g[1]}" "${g[2]}" "${s[0]}" "${s[1]}" "${s[2]}" | tee -a "$ARTIFACTS/figures.txt"
  eval "${when//[^a-z]/_}_service=(${s[*]})"
  program_rss[$when]=${g[0]}
  # What each holds, for when a count moves.
  ls -l "/proc/$gui_pid/fd" >"$ARTIFACTS/descriptors-${when// /-}-program.txt" 2>&1 || true
  ls -l "/proc/$soak_service/fd" >"$ARTIFACTS/descriptors-${when// /-}-service.txt" 2>&1 || true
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

# What storing the flood alone costs a service: one that nobody connects to, on a socket of
# its own, before and after the same flood. Sets journal_growth_kib.
measure_journal_growth() {
  local out="$ARTIFACTS/baseline-service.out" pid before after i
  "$ZOLM_SERVICE" --socket /run/baseline.sock --scenario "$ZOLM_DEMO_SCENARIO" --flood "$flood:$flood_first_date" \
    >"$out" 2>>"$ARTIFACTS/zolm-product-service.err" &
  pid=$!
  for i in $(seq 100); do
    [ -S /run/baseline.sock ] && break
    sleep 0.05
  done
  sleep 1
  before=($(stats "$pid"))
  kill -USR2 "$pid"
  for i in $(seq 600); do
    grep -q "^flooded" "$out" && break
    sleep 0.1
  done
  grep -q "^flooded" "$out" || fail "the baseline service's flood did not end"
  sleep 1
  after=($(stats "$pid"))
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  rm -f /run/baseline.sock
  journal_growth_kib=$((after[0] - before[0]))
  # The flood's bursts leave the allocator's arenas of the threads that encoded it larger
  # by a varying amount (a few MiB to a few tens): a bound of a few MiB would fail at
  # random. What it must catch is a service keeping what it pushed.
  service_slack_kib=${service_slack_kib:-$journal_growth_kib}
  echo "a service alone storing the flood: RSS ${before[0]} -> ${after[0]} KiB (+$journal_growth_kib), threads ${before[1]} -> ${after[1]}, descriptors ${before[2]} -> ${after[2]}" |
    tee -a "$ARTIFACTS/figures.txt"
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

: >"$ARTIFACTS/figures.txt"
measure_journal_growth
start_xvfb
start_soak_service
start_gui
wait_for_page MainWindow 30 01-main >/dev/null || fail "the main page did not show"
sleep 2
report "before"

reconnects=()
for ((i = 1; i <= restarts; i++)); do
  visit "${pages[i % ${#pages[@]}]}"
  sleep "0.$((RANDOM % 10))"
  if ((i % 2)); then signal=KILL; else signal=TERM; fi
  stop_soak_service "$signal"
  wait_for_page_prefix NoConnection 15 >/dev/null || fail "restart $i: the program did not see the service go"
  sleep "0.$((RANDOM % 10))"
  started=$(date +%s.%N)
  start_soak_service
  waited=$(date +%s.%N)
  seconds=$(wait_for_page MainWindow 30 main-again) || fail "restart $i ($signal): the main page did not come back"
  reconnects+=("$(awk -v a="$started" -v b="$waited" -v s="$seconds" 'BEGIN { printf "%.2f\n", b - a + s }')")
  kill -0 "$gui_pid" 2>/dev/null || fail "restart $i: the program ended"
  echo "$i $(awk '/^VmRSS:/ { print $2 }' "/proc/$gui_pid/status")" >>"$ARTIFACTS/program-rss-by-restart.txt"
  if ((i == 10)); then
    sleep 2
    report "after 10 restarts"
  fi
done
rm -f "$ARTIFACTS/main-again.png"
sleep 2
report "after restarts"
sorted=($(printf '%s\n' "${reconnects[@]}" | sort -n))
n=${#sorted[@]}
echo "restarts survived: $n of $restarts; reconnect (service start to main page) median ${sorted[n / 2]} s, max ${sorted[n - 1]} s; page visits missed: $visit_failures" |
  tee -a "$ARTIFACTS/figures.txt"
# The first visit of each page fills what the program keeps of it (its views compiled, the
# script heap, glyphs, pictures): by the tenth restart every page has been seen. From there
# each reconnect's objects go with it, and the memory stays where it is.
if ((restarts >= 10)); then
  grown=$((${program_rss[after restarts]} - ${program_rss[after 10 restarts]}))
  echo "program memory from the 10th to the ${restarts}th restart: $grown KiB (at most $restart_slack_kib)" |
    tee -a "$ARTIFACTS/figures.txt"
  [ -n "$sanitized" ] || ((grown <= restart_slack_kib)) ||
    fail "the program grew by $grown KiB from the 10th to the ${restarts}th restart"
fi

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

# The notifications of the flood: the window shows at most a windowful ("N/TOTAL", the last
# "popup shown: " line); the model's waiting queue is bounded alike (its own test).
popup=$(grep -a "popup shown: " "$ARTIFACTS/zolm-gui.out" | tail -n 1 | sed 's/.*popup shown: //')
echo "popup window after the flood: ${popup:-none} (at most $max_popups entries)" | tee -a "$ARTIFACTS/figures.txt"
case "$popup" in
  */*) ((${popup#*/} <= max_popups)) || fail "the popup window holds ${popup#*/} entries, more than $max_popups" ;;
  *) fail "no popup window after the flood" ;;
esac

"$(dirname "$PROBE")/zolm-soak-journal" /run/bl4control "$flood_first_date" "$flood" | tee -a "$ARTIFACTS/figures.txt" ||
  fail "the journal does not hold every flooded event once"

# Still answering: a second start's signal shows the window, a page can be pushed.
kill -USR1 "$gui_pid"
wait_for_page MainWindow 10 02-after-flood >/dev/null || fail "after the flood: no main page"
visit Storage
wait_for_page_prefix MainWindow 10 >/dev/null || fail "after the flood: no way back from the storage page"
probe_page 03-end >/dev/null

# The reports page over the flood: the scan tasks' journal (every flooded event is a scan
# task's), then the entire period; the page's own time from its reload to its first rows.
click_in_window 95 508
wait_for_page Reports/statistics 15 04-reports >/dev/null || fail "after the flood: no reports page"
read -r id _ _ _ _ <<<"$(main_window)"
xdotool windowsize "$id" 940 800
sleep 0.5
click_in_window $scan_tasks_source
# The journal itself, not any reports state: the statistics shown before would pass a prefix.
wait_for_page "Reports/events/*" 30 "" >/dev/null || fail "after the flood: no scan tasks' journal"
sleep 2
shown_lines() {
  grep -a "page shown: " "$ARTIFACTS/zolm-gui.out" | tail -n +$((shown_before + 1))
}
shown_before=$(grep -a -c "page shown: " "$ARTIFACTS/zolm-gui.out")
click_in_window $period_combo
sleep 0.5
click_in_window $entire_period_entry
for i in $(seq 300); do
  shown_lines | grep -a -q -E "page shown: Reports/events(/|$)" && break
  sleep 0.1
done
probe_page 05-reports-entire-period >/dev/null
reload=$(shown_lines | grep -a "page shown: Reports/" | head -n 1 || true)
rows=$(shown_lines | grep -a -E "page shown: Reports/events(/|$)" | head -n 1 || true)
[ -n "$reload" ] && [ -n "$rows" ] || fail "after the flood: the entire period's journal did not show"
echo "reports page: first page of the scan tasks' entire period (100 rows, $flood flooded events stored) $(awk -v a="$(awk '{ print $1 }' <<<"$reload")" -v b="$(awk '{ print $1 }' <<<"$rows")" 'BEGIN { printf "%.0f", (b - a) * 1000 }') ms from its reload (\"${reload#* page shown: }\") to its rows" |
  tee -a "$ARTIFACTS/figures.txt"
report "at the end"

# The service's promise: no thread or descriptor growth over the flood and the readers,
# memory growing by what the journal now holds, and not by as much again beside.
for when in after_flood at_the_end; do
  eval "s=(\${${when}_service[*]})"
  ((s[1] <= before_service[1])) || fail "service threads grew: ${before_service[1]} -> ${s[1]} (${when//_/ })"
  ((s[2] <= before_service[2])) || fail "service descriptors grew: ${before_service[2]} -> ${s[2]} (${when//_/ })"
  kept=$((s[0] - before_service[0] - journal_growth_kib))
  echo "service memory ${when//_/ } beyond its journal's growth: $kept KiB" | tee -a "$ARTIFACTS/figures.txt"
  # A sanitizer's allocator holds freed memory back (quarantine): there the leak check at
  # exit speaks for the memory, not the resident size.
  [ -n "$sanitized" ] && continue
  ((kept <= service_slack_kib)) || fail "the service keeps $kept KiB beyond its journal (${when//_/ }; at most $service_slack_kib)"
done

stop_soak_service TERM
stop_started
echo "soak passed"

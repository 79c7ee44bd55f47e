#!/usr/bin/env bash
# Builds what the demo runs (the target zolm_demo, with JOBS parallel jobs, by default one
# per core), installs it into a staging root and runs the program against the stand-in
# product service with its demo scenario, in a private mount namespace.
#
#   demo.sh [BUILD_DIR]
#
# With a display (DISPLAY set and answering) the program runs there until it is told to
# quit (tray menu Exit, or Ctrl-C here); DEMO_STATE=warning or DEMO_STATE=critical starts
# the service in that protection state instead of "ok". Without a display it runs under
# Xvfb, saves screenshots of the pages it visits (each protection state, each role) into
# BUILD_DIR/demo/ and stops.
set -euo pipefail
root=$(dirname "$(dirname "$(realpath "$0")")")

if [ "${1:-}" != "--inside" ]; then
  build=$(realpath -m "${1:-$root/build}")
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja
  cmake --build "$build" -j "${JOBS:-$(nproc)}" --target zolm_demo
  out="$build/demo"
  rm -rf "$out"
  mkdir -p "$out"
  exec "$root/scripts/run-in-staged-tree.sh" "$build" "$out/stage" "$0" --inside "$build" "$out"
fi

build=$2
export ARTIFACTS=$3
export PROBE="$build/tests/zolm-screen-probe"
source "$root/tests/e2e/lib.sh"
trap stop_started EXIT

if [ -n "${DISPLAY:-}" ] && xwininfo -root >/dev/null 2>&1; then
  start_service "$(scenario_in_state "${DEMO_STATE:-ok}")"
  echo "demo: zolm-gui runs on $DISPLAY; quit it from the tray menu or press Ctrl-C"
  trap 'kill "$gui_pid" 2>/dev/null || true' INT TERM
  start_gui
  wait "$gui_pid" || true
  exit 0
fi

echo "demo: no display, running under Xvfb"
start_xvfb
start_service "$ZOLM_DEMO_SCENARIO"
start_gui

# Every screenshot is numbered in the order of the tour: `next_shot NAME` sets `shot` to the
# next file name, and each saved file gets its "demo:" line.
shots=0
shot=""
next_shot() {
  shots=$((shots + 1))
  shot=$(printf '%03d-%s' "$shots" "$1")
}
saved() { echo "demo: $ARTIFACTS/$shot.png"; }

# Waits for the page (a state name as page_is takes it) and saves the window as NAME.
visit() {
  local page=$1
  next_shot "$2"
  wait_for_page "$page" 15 "$shot" >/dev/null || fail "the $page page did not show; see $ARTIFACTS/zolm-gui.out"
  saved
}

# Waits for the page and saves nothing: a step of the tour that shows nothing new.
arrive() {
  wait_for_page "$1" 15 "" >/dev/null || fail "the $1 page did not show; see $ARTIFACTS/zolm-gui.out"
}

# The whole screen as NAME, for the windows beside the main one. The pointer goes to the
# screen's corner first unless the shot is of what it hovers (--keep-pointer).
shot_screen() {
  next_shot "$1"
  shift
  "$PROBE" "$ARTIFACTS/$shot.png" 0 0 1280 800 "$@" >/dev/null || true
  saved
}

# A scenario of the demo's with a jq edit ($1) applied, and its path printed.
edited_scenario() {
  local file
  file=$(mktemp --suffix=.json)
  jq "$1" "$ZOLM_DEMO_SCENARIO" >"$file" || fail "cannot write the scenario: $1"
  echo "$file"
}

visit MainWindow/OK main-page
stop_service
visit NoConnection/unavailable service-stopped
start_service "$(scenario_with_role 0)"
visit NoConnection/no-access no-access
stop_service
start_service "$ZOLM_DEMO_SCENARIO"
arrive MainWindow/OK

# The task pages: the scan tasks of the demo, a scan started from its row through Starting
# and its progress to its result, the update task with its details.
read -r _ wx wy ww wh <<<"$(main_window)"
click_in_window $((ww / 4)) $((wh * 7 / 10))
visit ScanTasks scan-tasks
# The Start button of "Scan my computer", the second row.
click_in_window 78 287
sleep 1.1
visit ScanTasks scan-starting
sleep 6
visit ScanTasks scan-progress
sleep 16
visit ScanTasks scan-result
# The page header's back button: the main page tells the new last scan.
click_in_window 24 54
visit MainWindow main-page-after-scan
click_in_window $((ww * 3 / 4)) $((wh * 7 / 10))
visit UpdateTasks update-tasks
# The expander of the update task.
click_in_window 703 107
sleep 0.6
visit UpdateTasks update-details

# A custom scan started elsewhere comes in at the top of the scan tasks, runs, and stays as
# its statistics once the service has removed its task.
stop_service_and_wait
start_service "$(scenario_with_custom_scan 6000)"
arrive MainWindow
click_in_window $((ww / 4)) $((wh * 7 / 10))
arrive ScanTasks
sleep 9
visit ScanTasks custom-scan-running
sleep 24
visit ScanTasks custom-scan-finished
click_in_window 24 54

# One scan task in each state, as an administrator and as an auditor (no start or stop).
for role in 1 4; do
  stop_service_and_wait
  start_service "$(task_states_with_role $role)"
  arrive MainWindow
  click_in_window $((ww / 4)) $((wh * 7 / 10))
  visit ScanTasks "task-states-role-$role"
  # The rows further down.
  read -r _ wx wy _ _ <<<"$(main_window)"
  xdotool mousemove $((wx + 400)) $((wy + 300))
  for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool click 5; done
  sleep 0.8
  visit ScanTasks "task-states-role-$role-lower"
  click_in_window 24 54
done

# The backup storage: the list, a restore that fails for one object (id 105) while the
# first leaves, the empty storage, and the list as the Auditor sees it.
storage_button="277 508"
first_object="27 150"
restore_button="546 112"
stop_service_and_wait
start_service "$ZOLM_DEMO_SCENARIO"
arrive MainWindow
click_in_window $storage_button
visit Storage/none-checked storage-list
click_in_window $first_object
click_in_window 27 500
click_in_window $restore_button
sleep 2.5
visit Storage/some-checked storage-restore-error
click_in_window 27 112
click_in_window 662 112
sleep 2.5
visit Storage/empty storage-empty
stop_service_and_wait
start_service "$(scenario_with_role 4)"
arrive MainWindow
click_in_window $storage_button
visit Storage/none-checked storage-auditor
# A restore that the service takes its time over: the page is busy until it is done.
stop_service_and_wait
start_service "$(edited_scenario '.slowCalls = {"Restore": 2000}')"
arrive MainWindow
click_in_window $storage_button
arrive Storage/none-checked
click_in_window $first_object
click_in_window $restore_button
visit Storage/busy storage-busy
arrive Storage/none-checked

# Settings and support, window coordinates of their controls.
settings_button="460 508"
support_button="636 508"
back_button="24 54"
wun_switch="77 300"
without_statistics="27 247"

accept_radio="23 426"
statement_ok="453 507"
# The disable confirmation: its Yes and Cancel.
disable_yes="225 209"
disable_cancel="333 209"
tracing_link="123 341"
trace_switch="82 204"
trace_level="165 174"

# Settings: the cloud network off, the statement to accept, on, the confirmation to leave;
# then on without statistics, the kind chosen while it is off.
stop_service_and_wait
start_service "$ZOLM_DEMO_SCENARIO"
arrive MainWindow
click_in_window $settings_button
visit Settings/wun-off settings-wun-off
click_in_window $wun_switch
arrive Settings/wun-off/statement
shot_screen wun-statement-dialog
click_in_window $accept_radio
click_in_window $statement_ok
visit Settings/wun-extended settings-wun-on
click_in_window $wun_switch
arrive Settings/wun-extended/disable
shot_screen disable-wun-dialog
click_in_window $disable_yes
arrive Settings/wun-off
click_in_window $without_statistics
click_in_window $wun_switch
arrive Settings/wun-off/statement
click_in_window $accept_radio
click_in_window $statement_ok
visit Settings/wun-basic settings-wun-without-statistics
click_in_window $back_button
sleep 1

# Support and tracing as the Admin: tracing off, then switched on, the list of its levels
# open and another level chosen.
click_in_window $support_button
visit Support support
click_in_window $tracing_link
visit SupportTracing/off/diagnostic tracing-off
click_in_window $trace_switch
visit SupportTracing/on/diagnostic tracing-on
click_in_window $trace_level
sleep 0.5
visit SupportTracing/on/diagnostic tracing-level-list
# The list's last entry.
click_in_window 165 258
visit SupportTracing/on/debug tracing-level-chosen

# The cloud network locked by a policy; then the pages as the Auditor (settings locked,
# the settings read refused: no tracing link) and as the User (no settings page).
stop_service_and_wait
policy_scenario="$ARTIFACTS/policy-scenario.json"
sed -E 's/"inForce": *false, *"policyType": *0/"inForce": true, "policyType": 1/' "$ZOLM_DEMO_SCENARIO" >"$policy_scenario"
start_service "$policy_scenario"
arrive MainWindow
click_in_window $settings_button
visit Settings/wun-off-locked settings-locked-by-policy
click_in_window $back_button
sleep 1
click_in_window $support_button
visit Support/policy support-policy
stop_service_and_wait
start_service "$(scenario_with_role 4)"
arrive MainWindow
click_in_window $settings_button
visit Settings/wun-off-locked settings-auditor
click_in_window $back_button
sleep 1
click_in_window $support_button
visit Support/no-tracing support-auditor
stop_service_and_wait
start_service "$(scenario_with_role 2)"
arrive MainWindow
click_in_window $support_button
arrive Support
click_in_window $tracing_link
# The level is the program's, whoever chose it.
visit SupportTracing/off/debug tracing-user
# The databases not loaded: no release date to tell.
stop_service_and_wait
start_service "$(edited_scenario '.appInfo.basesInfo = {"state": 0, "time": 0}')"
arrive MainWindow
click_in_window $support_button
visit Support support-databases-not-loaded

# The status panel and the protection issues in each protection state, and per role: the
# main page's panel is clicked open. KEEP names the pages that show something not shown
# before ("main", "issues"): the Admin's main page in the first state is the tour's first
# picture, the Auditor's main pages are the Admin's, and no issues look alike for all.
tour() {
  local state=$1 role=$2 who=$3 keep=$4 level issues
  case "$state" in ok) level=OK ;; warning) level=Warning ;; critical) level=Critical ;; esac
  [ "$state" = ok ] && issues=no-issues || issues=issues
  # The old main page must go first, or its last line would pass for the new one.
  stop_service_and_wait
  start_service "$(scenario_in_state "$state" "$role")"
  if [[ $keep == *main* ]]; then
    visit "MainWindow/$level" "main-page-$state-$who"
  else
    arrive "MainWindow/$level"
  fi
  click_in_window 367 200
  if [[ $keep == *issues* ]]; then
    visit "ProtectionState/$issues" "protection-issues-$state-$who"
  else
    arrive "ProtectionState/$issues"
  fi
}
tour ok 1 admin issues
tour warning 1 admin "main issues"
tour critical 1 admin "main issues"
tour ok 2 user main
tour warning 2 user "main issues"
tour critical 2 user "main issues"
tour warning 4 auditor issues
tour critical 4 auditor issues

# The reports: the statistics (counters above 2^32), the system audit's journal of today,
# and in a larger window the list of periods, the week's, the month's, the year's and the
# entire period's journal with its search box, table and details, a search, and the
# statistics with both columns whole.
statistics_entry="60 104"
system_audit_row="60 126"
period_combo="304 134"
search_box="783 134"
stop_service_and_wait
start_service "$ZOLM_DEMO_SCENARIO"
arrive MainWindow
click_in_window 95 508
visit Reports/statistics reports-statistics
click_in_window $system_audit_row
visit Reports/events/source-0/day reports-system-audit
read -r reports_window _ _ _ _ <<<"$(main_window)"
xdotool windowsize "$reports_window" 940 800
sleep 0.5
click_in_window $period_combo
sleep 0.5
visit Reports/events/source-0/day reports-period-list
# The list's rows: Day, Week, Month, Year, Entire period.
click_in_window 304 190
visit Reports/events/source-0/week reports-week
period_entry() { click_in_window $period_combo; sleep 0.5; click_in_window 304 "$1"; }
period_entry 219
visit Reports/events/source-0/month reports-month
period_entry 248
visit Reports/events/source-0/year reports-year
period_entry 277
visit Reports/events/source-0/all reports-entire-period
click_in_window $search_box
xdotool type --delay 50 "update"
sleep 1.5
visit Reports/events/source-0/all reports-search
click_in_window $statistics_entry
visit Reports/statistics reports-statistics-wide
# The window back at the main page's own size.
xdotool windowsize "$reports_window" 735 540
# A journal that the service is slow to give: the page says so; then one that holds
# nothing for the period.
stop_service_and_wait
start_service "$(edited_scenario '.journal = {} | .slowCalls = {"Query": 2000}')"
arrive MainWindow
click_in_window 95 508
arrive Reports/statistics
click_in_window $system_audit_row
visit Reports/loading/source-0/day reports-journal-loading
visit Reports/empty/source-0/day reports-journal-no-data

# Notifications, raised by live events that the service is asked for: one threat, whose
# reports link opens the file protection's journal and closes the window; three at once
# with the counter and the arrows, the cloud network's statement link row and where it
# leads; the close button; a title alone; a task that did not start. Then a custom scan's
# result once the user has left the scan tasks.
popup_shot() {
  next_shot "$2"
  wait_for_popup "$1" 30 "$shot" || fail "the notification window did not show $1; see $ARTIFACTS/zolm-gui.out"
  saved
}
popup_gone() { wait_for_popup closed 30 "" || fail "the notification window did not close"; }
popup_previous="25 131"
popup_next="49 131"
popup_reports_link="100 148"
popup_statement_link="100 116"
popup_close="354 16"
stop_service_and_wait
start_service "$(scenario_with_notifications)"
arrive MainWindow
push_cued_batch 1 20
popup_shot 1/1 notification-one
click_in_popup $popup_reports_link
visit Reports/events/source-10/day notification-reports-link
popup_shot closed notification-closed-after-link
click_in_window $back_button
arrive MainWindow
push_cued_batch 2 20
popup_shot 1/3 notifications-three
click_in_popup $popup_next
popup_shot 2/3 notification-statement-link-row
click_in_popup $popup_next
popup_shot 3/3 notification-last-of-three
click_in_popup $popup_previous
wait_for_popup 2/3 30 "" || fail "the notification window did not go back to the second"
click_in_popup $popup_statement_link
arrive Settings/wun-off/statement
popup_shot 2/2 notification-statement
# The statement's own close button (its window lies over the main window's corner).
click_in_window 495 16
arrive Settings/wun-off
# The close button under the pointer.
read -r _ px py _ _ <<<"$(popup_window)"
move_pointer $((px + ${popup_close% *})) $((py + ${popup_close#* }))
sleep 0.5
shot_screen notification-close-hovered --keep-pointer
click_in_popup $popup_close
popup_shot closed notifications-closed
push_cued_batch 3 20
popup_shot 1/1 notification-title-only
click_in_popup $popup_close
popup_gone
push_cued_batch 4 20
popup_shot 1/1 notification-task-not-started
click_in_popup $popup_close
popup_gone

stop_service_and_wait
scan_scenario="$ARTIFACTS/custom-scan-threats.json"
jq --argjson uid "$(id -u)" '.customScans = [{"paths": ["/home/alex/Downloads"], "nameByScope": true,
    "starterUid": $uid, "afterMs": 2000, "threats": 3}]' "$ZOLM_DEMO_SCENARIO" >"$scan_scenario"
start_service "$scan_scenario"
# A custom scan brings the scan tasks up; its result is news only away from them.
visit ScanTasks custom-scan-started
click_in_window $back_button
arrive MainWindow
next_shot notification-custom-scan-result
wait_for_popup 1/1 90 "$shot" || fail "the custom scan's result did not show"
saved

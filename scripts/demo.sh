#!/usr/bin/env bash
# Builds, installs into a staging root and runs the program against the stand-in product
# service with its demo scenario, in a private mount namespace.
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
  cmake --build "$build" -j "$(nproc)"
  out="$build/demo"
  rm -rf "$out"
  mkdir -p "$out"
  DESTDIR="$out/stage" cmake --install "$build" >/dev/null
  status=0
  "$root/scripts/run-in-product-tree.sh" "$out/stage" "$0" --inside "$build" "$out" || status=$?
  rm -rf "$out/stage"
  exit "$status"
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

visit() {
  local page=$1 shot=$2
  if wait_for_page "$page" 15 "$shot" >/dev/null; then
    echo "demo: $ARTIFACTS/$shot.png"
  else
    fail "the $page page did not show; see $ARTIFACTS/zolm-gui.out"
  fi
}

visit MainWindow/OK 01-main-page
stop_service
visit NoConnection/unavailable 02-service-stopped
start_service "$(scenario_with_role 0)"
visit NoConnection/no-access 03-no-access
stop_service
start_service "$ZOLM_DEMO_SCENARIO"
visit MainWindow/OK 04-main-page-again

# The task pages: the scan tasks of the demo, a scan started from its row through Starting
# and its progress to its result, the update task with its details.
read -r _ wx wy ww wh <<<"$(main_window)"
click_in_window $((ww / 4)) $((wh * 7 / 10))
visit ScanTasks 05-scan-tasks
# The Start button of "Scan my computer", the second row.
click_in_window 78 287
sleep 1.1
visit ScanTasks 06-scan-starting
sleep 6
visit ScanTasks 07-scan-progress
sleep 16
visit ScanTasks 08-scan-result
# The page header's back button.
click_in_window 24 54
visit MainWindow 09-main-page-after-scan
click_in_window $((ww * 3 / 4)) $((wh * 7 / 10))
visit UpdateTasks 10-update-tasks
# The expander of the update task.
click_in_window 703 107
sleep 0.6
visit UpdateTasks 11-update-details

# A custom scan started elsewhere comes in at the top of the scan tasks, runs, and stays as
# its statistics once the service has removed its task.
stop_service_and_wait
start_service "$(scenario_with_custom_scan 6000)"
visit MainWindow 12-main-page-before-custom-scan
click_in_window $((ww / 4)) $((wh * 7 / 10))
visit ScanTasks 13-scan-tasks-before-custom-scan
sleep 9
visit ScanTasks 14-custom-scan-running
sleep 24
visit ScanTasks 15-custom-scan-finished
click_in_window 24 54

# One scan task in each state, as an administrator and as an auditor (no start or stop).
for role in 1 4; do
  stop_service_and_wait
  start_service "$(task_states_with_role $role)"
  visit MainWindow "16-main-page-role-$role"
  click_in_window $((ww / 4)) $((wh * 7 / 10))
  visit ScanTasks "17-task-states-role-$role"
  # The rows further down.
  read -r _ wx wy _ _ <<<"$(main_window)"
  xdotool mousemove $((wx + 400)) $((wy + 300))
  for _ in 1 2 3 4 5 6 7 8 9 10; do xdotool click 5; done
  sleep 0.8
  visit ScanTasks "18-task-states-role-$role-lower"
  click_in_window 24 54
done

# The backup storage: the list, a restore that fails for one object (id 105) while the
# first leaves, the empty storage, and the list as the Auditor sees it.
stop_service_and_wait
start_service "$ZOLM_DEMO_SCENARIO"
visit MainWindow 19-main-page-for-storage
click_in_window 277 508
visit Storage/none-checked 20-storage-list
click_in_window 27 150
click_in_window 27 500
click_in_window 546 112
sleep 2.5
visit Storage/some-checked 21-storage-restore-error
click_in_window 27 112
click_in_window 662 112
sleep 2.5
visit Storage/empty 22-storage-empty
stop_service_and_wait
start_service "$(scenario_with_role 4)"
visit MainWindow 23-main-page-auditor
click_in_window 277 508
visit Storage/none-checked 24-storage-auditor

# Settings and support, window coordinates of their controls.
settings_button="460 508"
support_button="636 508"
back_button="24 54"
wun_switch="77 300"
shot_screen() { "$PROBE" "$ARTIFACTS/$1.png" 0 0 1280 800 >/dev/null || true; echo "demo: $ARTIFACTS/$1.png"; }

accept_radio="23 426"
statement_ok="453 507"
# The disable confirmation: its Yes and Cancel.
disable_yes="225 209"
disable_cancel="333 209"
tracing_link="123 341"
trace_switch="82 204"

# Settings: the cloud network off, the statement to accept, on, the confirmation to leave.
stop_service_and_wait
start_service "$ZOLM_DEMO_SCENARIO"
visit MainWindow 40-main-page-for-settings
click_in_window $settings_button
visit Settings/wun-off 41-settings-wun-off
click_in_window $wun_switch
wait_for_page Settings/wun-off/statement 15 42-wun-statement-dialog >/dev/null || fail "the statement dialog did not open"
shot_screen 42-wun-statement-dialog
click_in_window $accept_radio
click_in_window $statement_ok
visit Settings/wun-extended 43-settings-wun-on
click_in_window $wun_switch
wait_for_page Settings/wun-extended/disable 15 44-disable-wun-dialog >/dev/null || fail "the confirmation did not open"
shot_screen 44-disable-wun-dialog
click_in_window $disable_yes
visit Settings/wun-off 45-settings-wun-off-again
click_in_window $back_button
sleep 1

# Support and tracing as the Admin: tracing off, then switched on.
click_in_window $support_button
visit Support 46-support
click_in_window $tracing_link
visit SupportTracing/off/diagnostic 47-tracing-off
click_in_window $trace_switch
visit SupportTracing/on/diagnostic 48-tracing-on

# The cloud network locked by a policy; then the pages as the Auditor (settings locked,
# the settings read refused: no tracing link) and as the User (no settings page).
stop_service_and_wait
policy_scenario="$ARTIFACTS/policy-scenario.json"
sed -E 's/"inForce": *false, *"policyType": *0/"inForce": true, "policyType": 1/' "$ZOLM_DEMO_SCENARIO" >"$policy_scenario"
start_service "$policy_scenario"
visit MainWindow 50-main-page-policy
click_in_window $settings_button
visit Settings/wun-off-locked 51-settings-locked-by-policy
click_in_window $back_button
sleep 1
click_in_window $support_button
visit Support/policy 52-support-policy
stop_service_and_wait
start_service "$(scenario_with_role 4)"
visit MainWindow 53-main-page-auditor
click_in_window $settings_button
visit Settings/wun-off-locked 54-settings-auditor
click_in_window $back_button
sleep 1
click_in_window $support_button
visit Support/no-tracing 55-support-auditor
stop_service_and_wait
start_service "$(scenario_with_role 2)"
visit MainWindow 56-main-page-user
click_in_window $support_button
visit Support 57-support-user
click_in_window $tracing_link
visit SupportTracing/off/diagnostic 58-tracing-user

# The status panel and the protection issues in each protection state, and per role: the
# main page's panel is clicked open.
shot=60
tour() {
  local state=$1 role=$2 who=$3 level issues
  case "$state" in ok) level=OK ;; warning) level=Warning ;; critical) level=Critical ;; esac
  [ "$state" = ok ] && issues=no-issues || issues=issues
  # The old main page must go first, or its last line would pass for the new one.
  stop_service_and_wait
  start_service "$(scenario_in_state "$state" "$role")"
  visit "MainWindow/$level" "$(printf %02d $shot)-main-page-$state-$who"
  shot=$((shot + 1))
  click_in_window 367 200
  visit "ProtectionState/$issues" "$(printf %02d $shot)-protection-issues-$state-$who"
  shot=$((shot + 1))
}
tour ok 1 admin
tour warning 1 admin
tour critical 1 admin
tour ok 2 user
tour warning 2 user
tour critical 2 user
tour warning 4 auditor
tour critical 4 auditor

# The reports: the statistics (counters above 2^32), the system audit's journal of today,
# and in a larger window the month's journal with its search box, table and details.
stop_service_and_wait
start_service "$ZOLM_DEMO_SCENARIO"
visit MainWindow 76-main-page-for-reports
click_in_window 95 508
visit Reports/statistics 77-reports-statistics
click_in_window 60 126
visit Reports/events/source-0/day 78-reports-system-audit
read -r reports_window _ _ _ _ <<<"$(main_window)"
xdotool windowsize "$reports_window" 940 800
sleep 0.5
click_in_window 304 134
sleep 0.5
click_in_window 304 219
visit Reports/events/source-0/month 79-reports-month
# The statistics again in the larger window: both columns whole.
click_in_window 60 104
visit Reports/statistics 80-reports-statistics-wide

# Notifications, raised by live events that the service is asked for: one threat, whose
# reports link opens the file protection's journal and closes the window; three at once
# with the counter and the arrows, the cloud network's statement link row and where it
# leads; the close button; a title alone; a task that did not start. Then a custom scan's
# result once the user has left the scan tasks.
popup_shot() {
  wait_for_popup "$1" 30 "$2" || fail "the notification window did not show $1; see $ARTIFACTS/zolm-gui.out"
  echo "demo: $ARTIFACTS/$2.png"
}
popup_previous="25 131"
popup_next="49 131"
popup_reports_link="100 148"
popup_statement_link="100 116"
popup_close="354 16"
# The window back at the main page's own size after the reports made it larger.
read -r main_id _ _ _ _ <<<"$(main_window)"
xdotool windowsize "$main_id" 735 540
stop_service_and_wait
start_service "$(scenario_with_notifications)"
visit MainWindow 81-main-page-for-notifications
push_cued_batch 1 20
popup_shot 1/1 82-notification-one
click_in_popup $popup_reports_link
visit Reports/events/source-10/day 83-notification-reports-link
popup_shot closed 84-notification-closed-after-link
click_in_window $back_button
visit MainWindow 85-main-page-before-three-notifications
push_cued_batch 2 20
popup_shot 1/3 86-notifications-three
click_in_popup $popup_next
popup_shot 2/3 87-notification-statement-link-row
click_in_popup $popup_next
popup_shot 3/3 88-notification-last-of-three
click_in_popup $popup_previous
popup_shot 2/3 89-notification-back-to-second
click_in_popup $popup_statement_link
wait_for_page Settings/wun-off/statement 15 90-notification-statement >/dev/null || fail "the statement link did not open the statement"
popup_shot 2/2 90-notification-statement
# The statement's own close button (its window lies over the main window's corner).
click_in_window 495 16
wait_for_page Settings/wun-off 15 91-statement-closed >/dev/null || fail "the statement did not close"
# The close button under the pointer.
read -r _ px py _ _ <<<"$(popup_window)"
xdotool mousemove --sync $((px + ${popup_close% *})) $((py + ${popup_close#* }))
sleep 0.5
shot_screen 92-notification-close-hovered
click_in_popup $popup_close
popup_shot closed 93-notifications-closed
push_cued_batch 3 20
popup_shot 1/1 94-notification-title-only
click_in_popup $popup_close
popup_shot closed 95-notification-title-only-closed
push_cued_batch 4 20
popup_shot 1/1 96-notification-task-not-started
click_in_popup $popup_close
popup_shot closed 97-notification-task-not-started-closed

stop_service_and_wait
scan_scenario="$ARTIFACTS/custom-scan-threats.json"
jq --argjson uid "$(id -u)" '.customScans = [{"paths": ["/home/alex/Downloads"], "nameByScope": true,
    "starterUid": $uid, "afterMs": 2000, "threats": 3}]' "$ZOLM_DEMO_SCENARIO" >"$scan_scenario"
start_service "$scan_scenario"
# A custom scan brings the scan tasks up; its result is news only away from them.
visit ScanTasks 98-custom-scan-started
click_in_window $back_button
visit MainWindow 99-main-page-during-custom-scan
wait_for_popup 1/1 90 100-notification-custom-scan-result || fail "the custom scan's result did not show"
echo "demo: $ARTIFACTS/100-notification-custom-scan-result.png"

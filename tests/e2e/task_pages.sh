#!/usr/bin/env bash
# The task pages are reached from the main page's tabs and left by their back button; each
# is created when pushed and found by its name.
#
#   task_pages.sh BUILD_DIR ARTIFACTS_DIR
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"
enter_product_tree "$0" "$@"
trap stop_started EXIT

start_xvfb
start_service "$ZOLM_DEMO_SCENARIO"
start_gui
wait_for_page MainWindow 15 01-main-page >/dev/null || fail "the main page did not show"
grep -aq "page shown: ScanTasks" "$ARTIFACTS/zolm-gui.out" && fail "the scan tasks page was made before it was pushed"

read -r _ wx wy ww wh <<<"$(main_window)"
click_in_window $((ww / 4)) $((wh * 7 / 10))
wait_for_page ScanTasks 20 02-scan-tasks >/dev/null || fail "the scan tab did not open the scan tasks page"
echo "scan tab: scan tasks page"
# The Start button of the second row, "Scan my computer".
click_in_window 78 287
sleep 2
kill -0 "$gui_pid" || fail "the program ended after a start"
click_in_window 24 54
wait_for_page MainWindow 20 03-back >/dev/null || fail "the back button did not return to the main page"

click_in_window $((ww * 3 / 4)) $((wh * 7 / 10))
wait_for_page UpdateTasks 20 04-update-tasks >/dev/null || fail "the update tab did not open the update tasks page"
echo "update tab: update tasks page"
if grep -a "TaskDelegate\|TaskListPage\|ScanTasks.qml\|UpdateTasks.qml" "$ARTIFACTS/zolm-gui.out" | grep -aq "rror\|unavailable"; then
  fail "the task pages report QML errors: $(grep -a 'rror' "$ARTIFACTS/zolm-gui.out" | head -3)"
fi
echo "no QML errors"

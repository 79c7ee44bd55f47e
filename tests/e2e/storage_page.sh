#!/usr/bin/env bash
# The storage page against the demo scenario's storage: the list, checking rows and all,
# a restore that fails for one object while another leaves, the empty storage after
# removing everything, and the Auditor, who may check nothing.
#
#   storage_page.sh BUILD_DIR ARTIFACTS_DIR
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"
enter_product_tree "$0" "$@"
trap stop_started EXIT

# Window coordinates of the page's controls (the window's title bar included).
# The main page has no footer: its buttons sit 16 px above the window's bottom edge.
storage_button="277 508"
group_box="27 112"
restore_button="546 112"
remove_button="662 112"
first_row_box="27 150"
fourth_row_box="27 500"

# The list changes on the model's one-second tick, and rows fade in and out.
settle() { sleep 2.5; }

start_xvfb
start_service "$ZOLM_DEMO_SCENARIO"
start_gui
wait_for_page MainWindow 15 01-main >/dev/null || fail "the main page did not show"

click_in_window $storage_button
wait_for_page Storage/none-checked 15 02-storage-list >/dev/null || fail "the storage list did not show"
echo "storage: list"

click_in_window $first_row_box
wait_for_page Storage/some-checked 20 03-one-checked >/dev/null || fail "checking a row: not partly checked"
click_in_window $group_box
wait_for_page Storage/all-checked 20 04-all-checked >/dev/null || fail "the group box did not check every row"
click_in_window $group_box
wait_for_page Storage/none-checked 20 05-none-checked >/dev/null || fail "the group box did not uncheck every row"
echo "storage: checking rows and all"

# The first object restores, the fourth (id 105) fails: it stays with its error line.
click_in_window $first_row_box
click_in_window $fourth_row_box
wait_for_page Storage/some-checked 20 06-two-checked >/dev/null || fail "two rows: not partly checked"
click_in_window $restore_button
# The page was partly checked before the restore too: its end is known by the busy state first.
wait_for_output "page shown: Storage/busy" 20 || fail "the restore did not make the page busy"
settle
wait_for_page Storage/some-checked 20 07-restore-error >/dev/null || fail "after the restore: the failed row is not left checked"
echo "storage: restore with an error"

click_in_window $group_box
wait_for_page Storage/all-checked 20 08-all-checked-again >/dev/null || fail "the group box did not check the rest"
click_in_window $remove_button
settle
wait_for_page Storage/empty 20 09-storage-empty >/dev/null || fail "removing everything did not empty the storage"
echo "storage: empty"

# The Auditor sees the list with every check box disabled: a click checks nothing.
stop_service_and_wait
auditor=$(scenario_with_role 4)
start_service "$auditor"
wait_for_page MainWindow 15 10-auditor-main >/dev/null || fail "auditor: the main page did not show"
click_in_window $storage_button
wait_for_page Storage/none-checked 15 11-auditor-storage >/dev/null || fail "auditor: the storage list did not show"
click_in_window $first_row_box
click_in_window $group_box
sleep 0.5
[ "$(current_page)" = "Storage/none-checked" ] || fail "auditor: a check box took the click"
probe_page 12-auditor-after-clicks >/dev/null
echo "storage: auditor checks nothing"

kill -0 "$gui_pid" || fail "the program ended"

#!/usr/bin/env bash
# The main page follows the product's protection state, and its status panel opens the
# protection issues page, which the page header's back button leaves again.
#
#   protection_pages.sh BUILD_DIR ARTIFACTS_DIR
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"
enter_product_tree "$0" "$@"
trap stop_started EXIT

start_xvfb
start_gui

shot=1
for state in ok warning critical; do
  case "$state" in ok) level=OK issues=no-issues ;; warning) level=Warning issues=issues ;; critical) level=Critical issues=issues ;; esac
  start_service "$(scenario_in_state "$state")"
  wait_for_page "MainWindow/$level" 15 "$(printf %02d $shot)-main-$state" >/dev/null || fail "$state: the main page is not $level"
  shot=$((shot + 1))
  click_in_window 367 200
  wait_for_page "ProtectionState/$issues" 20 "$(printf %02d $shot)-issues-$state" >/dev/null ||
    fail "$state: the status panel did not open the protection issues ($issues)"
  shot=$((shot + 1))
  echo "$state: main page $level, protection issues $issues"
  stop_service
  wait_for_page NoConnection/unavailable 20 "$(printf %02d $shot)-stopped-$state" >/dev/null || fail "$state: the service's stop did not show"
  shot=$((shot + 1))
done

# Back from the issues page by the header's back button (at the header's left end).
start_service "$(scenario_in_state warning)"
wait_for_page MainWindow/Warning 15 "$(printf %02d $shot)-main-again" >/dev/null || fail "the main page did not come back"
shot=$((shot + 1))
click_in_window 367 200
wait_for_page ProtectionState/issues 20 "$(printf %02d $shot)-issues-again" >/dev/null || fail "the issues page did not open"
shot=$((shot + 1))
click_in_window 24 54
wait_for_page MainWindow/Warning 20 "$(printf %02d $shot)-back" >/dev/null || fail "back did not return to the main page"
echo "back: main page"

kill -0 "$gui_pid" || fail "the program ended"

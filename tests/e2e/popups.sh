#!/usr/bin/env bash
# The notification window against the stand-in service, with live events cued in the
# service: a detected threat opens it at the bottom right of the desktop at 1/1, and its
# reports link opens the reports page on the threat's source (the file protection, 10) and
# closes it; three of one moment open it at 1/3, the arrows step through them, the
# statement link of the cloud network's opens the settings page with the statement and
# leaves 2/2; the close button discards the rest. The main window keeps its clicks and its
# keyboard meanwhile. Started for the tray alone, the program shows notifications too.
#
#   popups.sh BUILD_DIR ARTIFACTS_DIR
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"
enter_product_tree "$0" "$@"
trap stop_started EXIT

# Window coordinates of the notification window's controls and of the main window's.
popup_previous="25 131"
popup_next="49 131"
popup_reports_link="100 148"
popup_statement_link="100 116"
popup_close="354 16"
reports_button="95 508"
back_button="24 54"

start_xvfb
start_service "$(scenario_with_notifications)"
start_gui
wait_for_page MainWindow 15 01-main >/dev/null || fail "the main page did not show"

push_cued_batch 1 20
wait_for_popup 1/1 20 02-one-notification || fail "a detected threat did not open the window at 1/1"
echo "popups: one notification at the bottom right"

click_in_popup $popup_reports_link
wait_for_page Reports/events/source-10/day 15 03-reports-of-the-source >/dev/null ||
  fail "the reports link did not open the file protection's reports"
wait_for_popup closed 20 04-closed-after-link || fail "following the only notification's link left the window open"
echo "popups: the reports link opens the reports of the source"

click_in_window $back_button
wait_for_page MainWindow 15 05-main-again >/dev/null || fail "the main page did not come back"
push_cued_batch 2 20
wait_for_popup 1/3 20 06-three-notifications || fail "three notifications did not open the window at 1/3"
# The window does not keep the main window's pointer: the main page still takes a click.
click_in_window $reports_button
wait_for_page Reports/statistics 15 07-reports-beside-the-popup >/dev/null ||
  fail "the main window did not take a click beside the notifications"
[ "$(current_popup)" = 1/3 ] || fail "a click in the main window changed the notifications: $(current_popup)"
# Nor its keyboard: the window takes the focus when it comes (as it asks to be activated),
# and the click gives it back to the main window.
read -r main_id _ <<<"$(main_window)"
for ((i = 0; i < 50; i++)); do
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$((main_id))" ] && break
  sleep 0.1
done
[ "$(xdotool getwindowfocus 2>/dev/null)" = "$((main_id))" ] || fail "the main window did not get the keyboard back"
click_in_window $back_button
wait_for_page MainWindow 15 08-main-beside-the-popup >/dev/null || fail "the main page did not come back"
echo "popups: the main window keeps its clicks"

click_in_popup $popup_next
wait_for_popup 2/3 20 09-second-of-three || fail "the right arrow did not show the second notification"
click_in_popup $popup_previous
wait_for_popup 1/3 20 10-first-again || fail "the left arrow did not show the first notification again"
click_in_popup $popup_next
wait_for_popup 2/3 20 11-second-again || fail "the right arrow did not show the second notification again"
echo "popups: arrows"

click_in_popup $popup_statement_link
wait_for_page Settings/wun-off/statement 15 12-statement >/dev/null || fail "the statement link did not open the statement"
wait_for_popup 2/2 20 13-after-statement-link || fail "following a link did not leave the other two"
echo "popups: statement link"

click_in_popup $popup_close
wait_for_popup closed 20 14-closed || fail "the close button did not close the window"
echo "popups: closed"

# Started for the tray alone, the program shows its notifications all the same, and a
# notification's link brings the main window up on the reports of its source (a title
# alone: the system audit).
stop_gui
start_gui --tray-only
for ((i = 0; i < 150; i++)); do
  page_is MainWindow && break
  sleep 0.1
done
page_is MainWindow || fail "the tray-only program did not reach the main page: $(current_page)"
case "$(probe_page 15-tray-only-main)" in
  none | hidden) ;;
  *) fail "the tray-only program showed its main window" ;;
esac
push_cued_batch 3 20
wait_for_popup 1/1 20 16-tray-only-notification || fail "a notification did not show with the main window hidden"
click_in_popup $popup_reports_link
wait_for_page Reports/events/source-0/day 15 17-tray-only-reports >/dev/null ||
  fail "the reports link did not bring the main window up on the system audit"
wait_for_popup closed 10 18-tray-only-closed || fail "following the only notification's link left the window open"
echo "popups: tray only"

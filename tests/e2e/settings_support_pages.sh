#!/usr/bin/env bash
# The Settings and support pages against the demo scenario: the cloud network switched on
# through the statement (with statistics), off through the confirmation, a declined
# statement that still sends "off"; tracing switched on and off; the Auditor, locked out of
# the settings and without the tracing link.
#
#   settings_support_pages.sh BUILD_DIR ARTIFACTS_DIR
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"
enter_product_tree "$0" "$@"
trap stop_started EXIT

# Window coordinates (the window's title bar included); the dialogs open at the screen's
# corner, where the main window is too.
# The main page has no footer: its buttons sit 16 px above the window's bottom edge.
settings_button="460 508"
support_button="636 508"
back_button="24 54"
wun_switch="77 300"
accept_radio="23 426"
decline_radio="23 450"
statement_ok="453 507"
disable_yes="225 209"
tracing_link="123 341"
trace_switch="82 204"
level_combo="160 174"
debug_entry="160 257"

start_xvfb
start_service "$ZOLM_DEMO_SCENARIO"
start_gui
wait_for_page MainWindow 15 01-main >/dev/null || fail "the main page did not show"

click_in_window $settings_button
wait_for_page Settings/wun-off 15 02-settings >/dev/null || fail "the settings page did not show"
click_in_window $wun_switch
wait_for_page Settings/wun-off/statement 20 03-statement >/dev/null || fail "Enable did not open the statement"
click_in_window $accept_radio
click_in_window $statement_ok
wait_for_page Settings/wun-extended 20 04-wun-on >/dev/null || fail "accepting did not switch the cloud network on"
echo "settings: cloud network on with statistics"

click_in_window $wun_switch
wait_for_page Settings/wun-extended/disable 20 05-confirm >/dev/null || fail "Disable did not ask"
click_in_window $disable_yes
wait_for_page Settings/wun-off 20 06-wun-off >/dev/null || fail "confirming did not switch the cloud network off"
echo "settings: cloud network off"

# Declining the statement while off asks again and, confirmed, sends "off" once more.
click_in_window $wun_switch
wait_for_page Settings/wun-off/statement 20 07-statement-again >/dev/null || fail "the statement did not open again"
click_in_window $decline_radio
click_in_window $statement_ok
wait_for_page Settings/wun-off/statement/disable 20 08-decline-confirm >/dev/null || fail "declining did not ask"
click_in_window $disable_yes
wait_for_page Settings/wun-off 20 09-declined >/dev/null || fail "the declined statement stayed open"
echo "settings: declined statement"

click_in_window $back_button
wait_for_page MainWindow 20 back-from-settings >/dev/null || fail "back did not return to the main page"
rm -f "$ARTIFACTS/back-from-settings.png"
# The page's entry comes to its end before the next click.
sleep 1
click_in_window $support_button
wait_for_page Support 15 10-support >/dev/null || fail "the support page did not show"
click_in_window $tracing_link
wait_for_page SupportTracing/off/diagnostic 15 11-tracing-off >/dev/null || fail "the tracing page did not show tracing off"
# A level chosen while tracing is off waits for the switch.
click_in_window $level_combo
sleep 0.5
probe_page 11a-tracing-levels >/dev/null
click_in_window $debug_entry
wait_for_page SupportTracing/off/debug 20 11b-tracing-debug >/dev/null || fail "the level list did not choose Debug"
click_in_window $trace_switch
wait_for_page SupportTracing/on/debug 20 12-tracing-on >/dev/null || fail "switching tracing on did not show"
click_in_window $trace_switch
wait_for_page SupportTracing/off/debug 20 13-tracing-off-again >/dev/null || fail "switching tracing off did not show"
echo "support: a level, tracing on and off"

stop_service_and_wait
start_service "$(scenario_with_role 4)"
wait_for_page MainWindow 15 14-auditor-main >/dev/null || fail "auditor: the main page did not show"
click_in_window $settings_button
wait_for_page Settings/wun-off-locked 15 15-auditor-settings >/dev/null || fail "auditor: the settings were not locked"
click_in_window $wun_switch
sleep 0.5
[ "$(current_page)" = "Settings/wun-off-locked" ] || fail "auditor: the locked switch took the click"
click_in_window $back_button
wait_for_page MainWindow 20 back-from-settings >/dev/null || fail "auditor: back did not return to the main page"
rm -f "$ARTIFACTS/back-from-settings.png"
sleep 1
click_in_window $support_button
wait_for_page Support/no-tracing 15 16-auditor-support >/dev/null || fail "auditor: the tracing link stayed"
echo "settings and support: the auditor's pages"

kill -0 "$gui_pid" || fail "the program ended"

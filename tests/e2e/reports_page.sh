#!/usr/bin/env bash
# The reports page against the demo scenario: the statistics first (counters above 2^32),
# then the system audit's journal with its period bar, search box, table and details.
#
#   reports_page.sh BUILD_DIR ARTIFACTS_DIR
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"
enter_product_tree "$0" "$@"
trap stop_started EXIT

# Window coordinates of the page's controls (the window's title bar included).
reports_button="95 508"
system_audit_row="60 126"
period_combo="304 134"
statistics_entry="60 104"
month_entry="304 219"

start_xvfb
start_service "$ZOLM_DEMO_SCENARIO"
start_gui
wait_for_page MainWindow 15 01-main >/dev/null || fail "the main page did not show"

click_in_window $reports_button
wait_for_page Reports/statistics 15 02-reports-statistics >/dev/null || fail "the statistics did not show"
echo "reports: statistics"

click_in_window $system_audit_row
wait_for_page Reports/events/source-0/day 15 03-reports-system-audit >/dev/null ||
  fail "the system audit's events of the day did not show"
echo "reports: system audit"

# A larger window shows the whole journal: the search box, the table and the details. The
# period list opens with a row per period; the page names the one the click chose.
read -r id _ _ _ _ <<<"$(main_window)"
xdotool windowsize "$id" 940 800
sleep 0.5
click_in_window $period_combo
sleep 0.5
probe_page 03a-reports-periods >/dev/null
click_in_window $month_entry
wait_for_page Reports/events/source-0/month 15 04-reports-month >/dev/null || fail "the month's events did not show"
echo "reports: a month of events"

# Back to the statistics: the view was kept, both columns show in the larger window.
click_in_window $statistics_entry
wait_for_page Reports/statistics 15 05-reports-statistics-wide >/dev/null || fail "the statistics did not show again"
echo "reports: statistics again"

#!/usr/bin/env bash
# The first page follows the service: absent, present with role 0, present with role 1,
# stopped and started again.
#
#   connection_pages.sh BUILD_DIR ARTIFACTS_DIR
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"
enter_product_tree "$0" "$@"
trap stop_started EXIT

start_xvfb

start_gui
wait_for_page NoConnection/unavailable 15 01-no-service >/dev/null || fail "no service: the no-connection page did not show"
echo "no service: unavailable"

role0=$(scenario_with_role 0)
start_service "$role0"
wait_for_page NoConnection/no-access 20 02-role-0 >/dev/null || fail "role 0: the no-access page did not show"
echo "role 0: no access"
stop_service
wait_for_page NoConnection/unavailable 20 03-role-0-stopped >/dev/null || fail "role 0 stopped: not back to the no-connection page"

start_service "$ZOLM_DEMO_SCENARIO"
wait_for_page MainWindow 20 04-role-1 >/dev/null || fail "role 1: the main page did not show"
echo "role 1: main page"

# Both pages' panel pictures drawn, Qt's shared pool holds no thread per core for them.
pooled=$(cat /proc/"$gui_pid"/task/*/comm 2>/dev/null | grep -c '^Thread (pooled)$' || true)
[ "$pooled" -le 2 ] || fail "the shared thread pool holds $pooled threads after the pages' pictures (at most 2)"
echo "shared thread pool: $pooled threads"

stop_service
seconds=$(wait_for_page NoConnection/unavailable 20 05-service-stopped) || fail "service stopped: no-connection page not within 20 s"
echo "service stopped: no-connection page after ${seconds} s"

start_service "$ZOLM_DEMO_SCENARIO"
seconds=$(wait_for_page MainWindow 20 06-service-back) || fail "service back: the main page did not come back"
echo "service back: main page after ${seconds} s"

kill -0 "$gui_pid" || fail "the program ended"

# Shots do not depend on where the pointer was left: over the Scan tile or the Update tile,
# the same picture.
read -r _ wx wy ww wh <<<"$(main_window)"
"$PROBE" --pointer-to $((wx + ww / 4)) $((wy + wh * 7 / 10))
sleep 0.5
wait_for_page MainWindow 20 07-pointer-left >/dev/null || fail "pointer on the left tile: no main page"
"$PROBE" --pointer-to $((wx + ww * 3 / 4)) $((wy + wh * 7 / 10))
sleep 0.5
wait_for_page MainWindow 20 08-pointer-right >/dev/null || fail "pointer on the right tile: no main page"
cmp -s "$ARTIFACTS/07-pointer-left.png" "$ARTIFACTS/08-pointer-right.png" ||
  fail "the shots differ with the pointer's place (07-pointer-left.png, 08-pointer-right.png)"
echo "pointer kept off the shots"

# The program ends before its X server does.
stop_started
if grep -q "X11 connection broke" "$ARTIFACTS/zolm-gui.out"; then
  fail "the X server went before the program: $(tail -3 "$ARTIFACTS/zolm-gui.out")"
fi
echo "program stopped before the X server"

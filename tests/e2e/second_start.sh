#!/usr/bin/env bash
# A second start brings the running instance's window forward and ends with 0.
#
#   second_start.sh BUILD_DIR ARTIFACTS_DIR
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"
enter_product_tree "$0" "$@"
trap stop_started EXIT

start_xvfb
start_service "$ZOLM_DEMO_SCENARIO"
start_gui --tray-only

pidfile=/tmp/.zolm-gui-$(id -u).pid
for _ in $(seq 100); do
  [ "$(cat "$pidfile" 2>/dev/null)" = "$gui_pid" ] && break
  sleep 0.1
done
[ "$(cat "$pidfile" 2>/dev/null)" = "$gui_pid" ] || fail "the first instance did not take the lock"
# Its first page made, the first instance has its window and its signal handlers: the
# notification is not lost to a start-up still under way.
wait_for_output "page shown: " 20 || fail "the first instance made no page"
case "$(probe_page 01-first-hidden)" in
  none|hidden) ;;
  *) fail "started for the tray only, yet a window is shown" ;;
esac

set +e
out=$("$ZOLM_GUI" 2>"$ARTIFACTS/second.err")
status=$?
set -e
[ "$status" = 0 ] || fail "second start ended with $status: $(cat "$ARTIFACTS/second.err")"
[ "$out" = "Already running instance with pid $gui_pid has been notified" ] || fail "second start printed: $out"
wait_for_page MainWindow 20 02-after-second-start >/dev/null || fail "the first instance's window did not come forward"
kill -0 "$gui_pid" || fail "the first instance is gone"
[ "$(cat "$pidfile")" = "$gui_pid" ] || fail "the second start changed the pid file"
echo "second start: window of the first instance shown"

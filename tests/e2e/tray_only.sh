#!/usr/bin/env bash
# Started with --tray-only the window stays hidden until SIGUSR1 shows it.
#
#   tray_only.sh BUILD_DIR ARTIFACTS_DIR
set -euo pipefail
source "$(dirname "$(realpath "$0")")/lib.sh"
enter_product_tree "$0" "$@"
trap stop_started EXIT

start_xvfb
start_service "$ZOLM_DEMO_SCENARIO"
start_gui --tray-only

# The connection made and the main page built behind the scenes.
wait_for_output "page shown: MainWindow" 20 || fail "tray only: the main page was not built"
page=$(probe_page 01-tray-only)
case "$page" in
  none|hidden) echo "tray only: no window shown" ;;
  *) fail "tray only: a window is shown ($page)" ;;
esac

kill -USR1 "$gui_pid"
wait_for_page MainWindow 20 02-after-sigusr1 >/dev/null || fail "SIGUSR1: the main window did not show"
echo "SIGUSR1: main window shown"

#!/usr/bin/env bash
# The warnings check of the end-to-end tests and the demo (warnings.sh): each kind of QML
# warning the program may print is caught, the program's own page and popup lines are not,
# an allow-listed line passes, and every entry of the allow-list is explained.
#
#   warnings_test.sh
set -euo pipefail
here=$(dirname "$(realpath "$0")")
source "$here/warnings.sh"
status=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%s\n' \
  'qrc:/EventList.qml:59: ReferenceError: modelData is not defined' \
  'qrc:/Storage.qml:120: TypeError: Cannot read property '"'"'width'"'"' of null' \
  'qrc:/ZQLabel.qml:14:5: QML ZQLabel: Binding loop detected for property "width"' \
  'QString::arg: Argument missing: Last scan: %1, 5' \
  'QString::arg: 2 argument(s) missing in reports-day, from' \
  'qrc:/MainWindow.qml:40:9: QML Image: Cannot open: qrc:/icon-missing.svg' \
  'QML Image: Failed to get image from provider: image://icons/x' \
  'QSystemTrayIcon::setVisible: No Icon set' \
  'qrc:/main.qml:3:1: module "zq.missing" is not installed' \
  'file:///tmp/views/Page.qml:7: SyntaxError: Expected token `}'"'"'' \
  'qt.svg: <input>:1:54: Could not resolve property : #missing' \
  'QQmlApplicationEngine failed to load component' >"$work/bad.out"
printf '%s\n' \
  'qml: page shown: MainWindow/OK' \
  'qml: page shown: Reports/events/source-0' \
  'qml: popup shown: 1/3' \
  'lang en is loaded' >"$work/good.out"

bad_count=$(wc -l <"$work/bad.out")
found=$(program_warnings "$work/bad.out" "$work/good.out")
if [ "$(grep -c . <<<"$found")" != "$bad_count" ]; then
  echo "FAIL: of $bad_count warnings the check found:"
  echo "$found"
  status=1
fi
if [ -n "$(program_warnings "$work/good.out" "$work/missing.out")" ]; then
  echo "FAIL: the program's own lines were taken for warnings: $(program_warnings "$work/good.out")"
  status=1
fi

# An allow-listed line passes, the others are still caught; comments are no entries.
printf '# why the tray line is harmless here\nQSystemTrayIcon::setVisible\n' >"$work/allowed.txt"
found=$(ZOLM_ALLOWED_WARNINGS="$work/allowed.txt" program_warnings "$work/bad.out")
if grep -q "QSystemTrayIcon" <<<"$found" || [ "$(grep -c . <<<"$found")" != $((bad_count - 1)) ]; then
  echo "FAIL: with the tray line allowed the check found:"
  echo "$found"
  status=1
fi

# Every entry of the allow-list is a pattern grep takes, after a comment that explains it.
previous="#"
while IFS= read -r line; do
  if [ -n "$line" ] && [ "${line:0:1}" != "#" ]; then
    if [ "${previous:0:1}" != "#" ]; then
      echo "FAIL: allow-list entry without its explanation: $line"
      status=1
    fi
    set +e
    grep -E -- "$line" /dev/null
    rc=$?
    set -e
    if [ "$rc" = 2 ]; then
      echo "FAIL: allow-list entry is no pattern: $line"
      status=1
    fi
  fi
  previous=$line
done <"$ZOLM_ALLOWED_WARNINGS"

[ "$status" = 0 ] && echo "warnings check: $bad_count kinds caught, the program's own lines and allowed ones pass"
exit "$status"

#!/usr/bin/env bash
# Runs a Qt Quick test and fails it when the views printed a QML warning (the end-to-end
# tests' check, tests/e2e/warnings.sh), even when every case passed.
#
#   run_without_warnings.sh zolm-qml-tests -input tests/qml/tst_buttons.qml
set -uo pipefail
source "$(dirname "$(realpath "$0")")/../e2e/warnings.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$@" 2>&1 | tee "$work/out"
status=${PIPESTATUS[0]}
# The test log puts the case before a message: "QWARN  : zolm_qml::Case::test_x(tag) message".
sed -E 's/^(QWARN|QDEBUG|QINFO|QSYSTEM) +: [^(]*\(([^()]|\([^()]*\))*\) //' "$work/out" >"$work/messages"
warnings=$(program_warnings "$work/messages")
if [ -n "$warnings" ]; then
  echo "FAIL: QML warnings printed:"
  printf '%s\n' "$warnings"
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"

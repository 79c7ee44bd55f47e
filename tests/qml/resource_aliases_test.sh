#!/usr/bin/env bash
# The views' resource tree: folders only sort the sources, every file is reached at the root
# by its file name, pictures with and without ".svg", and two files of one name stop the
# build, naming both.
#
#   resource_aliases_test.sh SOURCE_DIR BUILT_QRC
set -euo pipefail
src=$1
built_qrc=$2
collect="$src/qml/resources.cmake"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

check() {
  local what=$1
  shift
  if ! "$@"; then
    echo "FAIL: $what"
    status=1
  fi
}

aliases() { grep -oE 'alias="[^"]*"' "$1" | sed -E 's/alias="(.*)"/\1/' | sort; }

# A tree laid out as qml/ is: nested folders flatten to the root.
tree="$work/good"
mkdir -p "$tree/controls" "$tree/pages/tasks" "$tree/pictures/status"
touch "$tree/main.qml" "$tree/Common.js" "$tree/controls/ZQKnob.qml" "$tree/pages/tasks/ScanTasks.qml" \
      "$tree/pictures/status-ok.svg" "$tree/pictures/status/status-critical.svg"
check "a tree without duplicates is collected" \
  cmake -DZOLM_QML_DIR="$tree" -DZOLM_QRC="$work/good.qrc" -P "$collect"
expected="Common.js
ScanTasks.qml
ZQKnob.qml
main.qml
status-critical
status-critical.svg
status-ok
status-ok.svg"
check "nested files are aliased at the root by their file names" \
  test "$(aliases "$work/good.qrc")" = "$expected"
check "an alias leads to its own file" \
  grep -qF "<file alias=\"ScanTasks.qml\">$tree/pages/tasks/ScanTasks.qml</file>" "$work/good.qrc"

# Each way two files can claim one alias.
while IFS='|' read -r case first second; do
  tree="$work/$case"
  mkdir -p "$(dirname "$tree/$first")" "$(dirname "$tree/$second")"
  touch "$tree/$first" "$tree/$second"
  if cmake -DZOLM_QML_DIR="$tree" -DZOLM_QRC="$work/$case.qrc" -P "$collect" >"$work/$case.log" 2>&1; then
    echo "FAIL: $case: collected in spite of a duplicate alias"
    status=1
  elif ! grep -qF "$tree/$first" "$work/$case.log" || ! grep -qF "$tree/$second" "$work/$case.log"; then
    echo "FAIL: $case: the message does not name both files:"
    cat "$work/$case.log"
    status=1
  fi
done <<'CASES'
page-and-control|pages/Panel.qml|controls/Panel.qml
shell-and-page|main.qml|pages/main.qml
scripts|Common.js|pages/lib/Common.js
pictures|pictures/a/icon.svg|pictures/b/icon.svg
CASES

# The tree the program is built with holds every path the program, its shell and its
# pages load by name.
for path in main.qml Fonts.qml FontsJA.qml FontsZH.qml PageStack.qml Popups.qml ZQPopup.qml \
            MainWindow.qml NoConnection.qml CommonFunctions.js CommonProperties.js ProductVersion.js \
            icon-q icon-q.svg status-ok status-ok.svg; do
  check "the program's resource tree has \"qrc:/$path\"" grep -qF "<file alias=\"$path\">" "$built_qrc"
done
check "the program's resource tree has no duplicate alias" test -z "$(aliases "$built_qrc" | uniq -d)"

[ "$status" = 0 ] && echo "resource aliases: all checks passed"
exit "$status"

#!/usr/bin/env bash
# The controls of qml/controls/ know no model: none imports a model module
# ("zq.qt.application.*"); a component that needs one is a page's, and lives beside it.
#
#   controls_test.sh SOURCE_DIR
set -euo pipefail
src=$1
found=$(grep -lE '^[[:space:]]*import[[:space:]]+zq[.]qt[.]application[.]' "$src"/qml/controls/*.qml || true)
if [ -n "$found" ]; then
  echo "controls importing a model module:"
  sed "s|^$src/||" <<<"$found"
  exit 1
fi
echo "controls: $(ls "$src"/qml/controls/*.qml | wc -l) files, none imports a model module"

#!/usr/bin/env bash
# What the folders of gui/ may include of each other, and that tests/gui/ mirrors them.
#
#   folder_dependencies_test.sh SOURCE_DIR
#
# A subsystem folder (every folder of gui/ but the shared ones) includes its own headers,
# the kit (gui/common/), the shell's QML helpers (gui/qml_helpers/), the application
# object (gui/vrek_gui.h) and other subsystems' actions objects (gui/*/*_actions.h, and the
# status-actions object, the protection state information provider), never another
# subsystem's models or helpers. The shared folders include no subsystem, and the
# kit includes nothing of gui/ but itself and the application object. The shell's own
# files at the top of gui/ bring everything together and are not checked.
set -euo pipefail
src=$1
cd "$src"
shared=(common qml_helpers loader)

# Dependencies the product's design gives, as "FOLDER HEADER REASON". One that nothing
# needs any more fails as well, so that it goes with the dependency.
exceptions=$(cat <<'EOF'
popups gui/reports_manager/event_texts.h notifications are part of the reports: their rows use the reports' field name and value texts
popups gui/reports_manager/components_info_model.h notifications open the report source of the event's task type (GetComponentIdByTaskType)
EOF
)

is_shared() {
  local f
  for f in "${shared[@]}"; do [ "$f" = "$1" ] && return 0; done
  return 1
}

# Whether FOLDER may include HEADER (a path below gui/) by the rules above.
allowed() {
  local folder=$1 header=$2
  local target=${header#gui/}
  target=${target%%/*}
  [ "$header" = gui/vrek_gui.h ] && return 0
  [ "$target" = "$folder" ] && return 0
  [ "$target" = common ] && return 0
  [ "$folder" = common ] && return 1
  if is_shared "$folder"; then
    is_shared "$target"
    return
  fi
  [ "$target" = qml_helpers ] && return 0
  # The status-actions object reads the service's status facts for every page that shows
  # them (gui/common/README.md); it reads the task and backup actions in turn.
  [[ "$header" == gui/*/*_actions.h || "$header" == gui/protection_info/protection_state_info.h ]]
}

status=0
used=""
checked=0
for dir in gui/*/; do
  folder=$(basename "$dir")
  while IFS= read -r line; do
    file=${line%%:*}
    [[ "${line#*:}" =~ include[[:space:]]*([<\"])([^>\"]+) ]] || continue
    header=${BASH_REMATCH[2]}
    # A quoted include relative to its own file counts by where it leads.
    if [ "${BASH_REMATCH[1]}" = '"' ] && [ -e "$(dirname "$file")/$header" ]; then
      header=$(realpath -m --relative-to=. "$(dirname "$file")/$header")
    fi
    [[ "$header" == gui/* ]] || continue
    checked=$((checked + 1))
    allowed "$folder" "$header" && continue
    reason=$(awk -v f="$folder" -v h="$header" '$1 == f && $2 == h { $1 = ""; $2 = ""; sub(/^ +/, ""); print; exit }' <<<"$exceptions")
    if [ -n "$reason" ]; then
      used+="$folder $header"$'\n'
      continue
    fi
    echo "$file includes $header: gui/$folder may not depend on it"
    status=1
  done < <(grep -rHE --include="*.h" --include="*.cpp" "^[[:space:]]*#[[:space:]]*include" "$dir" || true)
done

while read -r folder header _; do
  [ -n "$folder" ] || continue
  if ! grep -qxF "$folder $header" <<<"$used"; then
    echo "gui/$folder no longer includes $header: drop its exception"
    status=1
  fi
done <<<"$exceptions"

# Tests mirror the tree: each folder of tests/gui/ is a folder of gui/.
for dir in tests/gui/*/; do
  [ -d "$dir" ] || continue
  folder=$(basename "$dir")
  if [ ! -d "gui/$folder" ]; then
    echo "tests/gui/$folder has no gui/$folder to mirror"
    status=1
  fi
done
if [ -d tests/app ]; then
  echo "tests/app: the gui tests live under tests/gui/<subsystem>/"
  status=1
fi

echo "$checked includes of gui/ headers checked, $(grep -c . <<<"$exceptions") exceptions"
exit "$status"

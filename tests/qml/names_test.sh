#!/usr/bin/env bash
# Every picture a view names is drawn (named with its ".svg", as the shell does, or bare),
# every text id a view translates is in the English translation source, and the version the
# views show is the product's.
#
#   names_test.sh SOURCE_DIR
set -euo pipefail
src=$1
status=0
mapfile -t views < <(find "$src/qml" -name '*.qml' | sort)

pictures=$(grep -hE '(source|[iI]mage[A-Za-z]*|[pP]icture|iconSource)[[:space:]]*:|^[[:space:]]*[?:][[:space:]]*"|\?[[:space:]]*"' "${views[@]}" |
  grep -v -e objectName -e pageState | grep -oE '"[A-Za-z][A-Za-z0-9-]*([.]svg)?"' | tr -d '"' | sed 's/[.]svg$//' | sort -u)
for name in $pictures; do
  # Colours and the state names of the controls are quoted on such lines as well.
  case "$name" in transparent|active|disabled|hovered|pressed) continue ;; esac
  if [ -z "$(find "$src/qml/pictures" -name "$name.svg" -print -quit)" ]; then
    echo "missing picture: $name"
    status=1
  fi
done

ids=$(grep -ohE 'qsTrId\("[^"]*"\)' "${views[@]}" | sed -E 's/qsTrId\("(.*)"\)/\1/' | sort -u)
while IFS= read -r id; do
  [ -n "$id" ] || continue
  if ! grep -qF "<message id=\"$id\"" "$src/loc/en.ts"; then
    echo "missing text id: $id"
    status=1
  fi
done <<<"$ids"

shown=$(sed -nE 's/^var ProductVersionWithoutBuild = "(.*)"$/\1/p' "$src/qml/ProductVersion.js")
product=$(sed -nE 's/^constexpr char kNameVersion\[\] = "(.*)";$/\1/p' "$src/types/product_constants.h")
if [ -z "$shown" ] || [ "$shown" != "$product" ]; then
  echo "version shown by the views: \"$shown\", the product's: \"$product\""
  status=1
fi

echo "$(wc -w <<<"$pictures") picture names, $(grep -c . <<<"$ids") text ids checked"
exit "$status"

# The program's output is a test signal: a QML warning it printed fails the end-to-end test
# or the demo that started it, unless allowed-warnings.txt beside this file explains why that
# line is harmless. Sourced by lib.sh and by the start-up test.

# Script errors, binding loops, texts short of arguments, files and pictures that did not
# load, the tray shown without its icon, and any other line that a view or script of the
# program wrote as a warning (Qt puts the file and the line first, or "QML <type>:").
ZOLM_WARNING_PATTERN='ReferenceError|TypeError|SyntaxError|RangeError|URIError|Binding loop|QString::arg: (Argument missing|[0-9]+ argument\(s\) missing)|Cannot open|QSystemTrayIcon::|failed to load component|Failed to get image|Error decoding|^qt\.svg|^(qrc|file):[^ ]*\.(qml|js)(:-?[0-9]+)*: |^QML [A-Za-z_.]+: '
ZOLM_ALLOWED_WARNINGS="$(dirname "$(realpath "${BASH_SOURCE[0]}")")/allowed-warnings.txt"

# Prints the warnings in the files that the allow-list does not explain; nothing when there
# are none (a file that does not exist has none).
program_warnings() {
  local allowed
  allowed=$(grep -v -e '^#' -e '^[[:space:]]*$' "$ZOLM_ALLOWED_WARNINGS" 2>/dev/null || true)
  local files=() file
  for file in "$@"; do
    [ -e "$file" ] && files+=("$file")
  done
  [ "${#files[@]}" -gt 0 ] || return 0
  if [ -n "$allowed" ]; then
    grep -a -h -E -- "$ZOLM_WARNING_PATTERN" "${files[@]}" | grep -a -v -E -f <(printf '%s\n' "$allowed") || true
  else
    grep -a -h -E -- "$ZOLM_WARNING_PATTERN" "${files[@]}" || true
  fi
}

# Shared by the tree tests: what a rule found, and the lines of gui/ a pattern matches.
# Source it after `cd` into the source tree; `status` ends up 1 when a rule found anything.
status=0

# `fail TITLE LINES`: the rule's title, then what it found, indented.
fail() {
  echo "$1:"
  sed 's/^/  /' <<<"$2"
  status=1
}

# `matches PATTERN [FILE...]`: lines of gui/ sources matching an extended regex, outside the
# files given.
matches() {
  local pattern=$1
  shift
  local exclude=()
  for file in "$@"; do exclude+=(-e "^$file:"); done
  grep -rnE --include='*.cpp' --include='*.h' "$pattern" gui | { [ ${#exclude[@]} -eq 0 ] && cat || grep -v "${exclude[@]}"; } || true
}

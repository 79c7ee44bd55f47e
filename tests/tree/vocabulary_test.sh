#!/usr/bin/env bash
# Product numbers and names come from types/ and the framework alone: gui/ writes no event
# type, event field, task state, hidden task id, tick constant or task name of its own,
# and no report source number outside the one table (types/report_sources.h). The QML
# enumerations the pages read (Q_ENUM), numbered as their Parts give them, stay.
#
#   vocabulary_test.sh SOURCE_DIR
set -euo pipefail
src=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$src"
# shellcheck source=findings.sh
source "$here/findings.sh"

# The enumerator names of a name list of types/enum_name_lists.h, as one alternation.
names_of() {
  sed -n "/^#define QMX_NAMES_$1(X)/,/^\$/p" types/enum_name_lists.h | sed -nE 's/^ *X\([0-9]+, ([A-Za-z0-9_]+)\).*/\1/p' |
    sort -u | paste -sd'|'
}
events=$(names_of EventName)
fields=$(names_of AdditionalName)
states=$(names_of TaskState)
[ -n "$events" ] && [ -n "$fields" ] && [ -n "$states" ] || { echo "no name lists in types/enum_name_lists.h"; exit 1; }

# A constant or enumerator that gives one of those names (a "k" in front or not) a number
# of its own. Enumerations the meta-object exports to QML are the pages' and stay.
found=$(find gui -name '*.cpp' -o -name '*.h' | sort | xargs perl -ne '
  BEGIN { ($events, $fields, $states) = splice(@ARGV, 0, 3); }
  if ($. == 1) { @lines = (); %exported = (); $enum = ""; }
  $enum = $1 if /\benum\s+(?:class\s+)?(\w+)[^;]*\{/;
  $exported{$1} = 1 if /Q_ENUM\((\w+)\)/;
  if (/\b(?:k|kTask)?($events|$fields|$states)\s*=\s*[0-9]/) {
    push @lines, [$enum, "$ARGV:$.: $_"];
  }
  $enum = "" if /\}/ && $enum ne "" && !/\{/;
  if (eof) {
    print $_->[1] for grep { $_->[0] eq "" || !$exported{$_->[0]} } @lines;
    close ARGV;
  }' "$events" "$fields" "$states")
[ -z "$found" ] || fail 'an event type, field or task state numbered under gui/ (use types/enum_names.h)' "$found"

# Handler tables and event filters keyed by bare numbers.
found=$(grep -rnE --include='*.cpp' --include='*.h' '\{\s*[0-9]+\s*,\s*&\w+::On\w+\s*\}|MakeEventFilter\(\s*\{\s*[0-9]' gui || true)
[ -z "$found" ] || fail 'event types written as numbers (use qmx::types::EventName)' "$found"

# The hidden task ids and the predefined tasks' ids.
found=$(grep -rnE --include='*.cpp' --include='*.h' \
  '\{\s*3\s*,\s*19\s*\}|k\w*(Hidden|TaskId|ScanTask|UpdateTask|OasTask)\w*\[?\]?\s*=\s*"?[0-9]' gui |
  grep -vE 'k\w*Line\s*=' || true)
[ -z "$found" ] || fail 'a task id of the product written as a number (use qmx::core::task_ids)' "$found"

# Tick constants: the framework's (uvo/system/datetime/posix/datetime.h).
found=$(grep -rnE --include='*.cpp' --include='*.h' \
  "kTicks\w*\s*=\s*[0-9]|[^0-9]10'?000'?000[^0-9']|116'?444'?736" gui || true)
[ -z "$found" ] || fail 'a tick constant of its own (use uvo::datetime)' "$found"

# The product's task names and task types as texts (types/product_names.h).
texts=$(sed -nE 's/^inline const uvo::types::string16_t k[A-Za-z0-9_]+\{u"([^"]+)"\};/\1/p' types/product_names.h | sort -u |
  paste -sd'|')
[ -n "$texts" ] || { echo "no task names in types/product_names.h"; exit 1; }
found=$(grep -rnE --include='*.cpp' --include='*.h' "(u|u8)?\"($texts)\"" gui || true)
[ -z "$found" ] || fail 'a task name or type written as text (use qmx::types::task_names, task_types)' "$found"

# Report sources: the one table. Another map of task types to sources, or a source number
# compared or returned as a literal, is a second table.
found=$(grep -rnE --include='*.cpp' --include='*.h' 'taskReportType\s*(!=|==)\s*[0-9]|return 1[123];' gui || true)
[ -z "$found" ] || fail 'a report source number of its own (use types/report_sources.h)' "$found"

[ "$status" -eq 0 ] && echo "gui/ takes the product's vocabulary from types/ and the framework"
exit "$status"

#!/usr/bin/env bash
# What every model needs beyond events lives once, in gui/common/ (gui/common/README.md):
# a private copy of a kit piece that comes back under gui/ fails here, with its place.
#
#   kit_copies_test.sh SOURCE_DIR
set -euo pipefail
src=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
cd "$src"
# shellcheck source=findings.sh
source "$here/findings.sh"

# The remote-locator lookup: the application object's throw and the kit's, nothing else.
found=$(matches 'u"No connection to product"' gui/common/remote_locator.cpp gui/vrek_gui.cpp)
[ -z "$found" ] || fail 'a private remote-locator lookup (use gui/common/remote_locator.h)' "$found"
found=$(matches '(->|\.)GetRemoteServiceLocator\(\)' gui/common/remote_locator.h gui/vrek_gui.h gui/vrek_gui.cpp \
  gui/common/product_connection.cpp)
[ -z "$found" ] || fail 'the remote locator asked for around the kit (RemoteLocator(source, line))' "$found"
found=$(matches 'GetInstance\(\)( \?|->|\.)[^;]*GetServiceLocator\(\)' gui/common/remote_locator.cpp)
[ -z "$found" ] || fail 'the root locator asked for around the kit (LocalLocator())' "$found"

# Translate-once: a static whose initialiser translates, or a structure of texts that
# translate as they are made, instead of TrOnce.
found=$(find gui -name '*.cpp' ! -path gui/common/tr_once.cpp -print0 | xargs -0 perl -0777 -ne '
  while (/\bstatic\b[^;]*?\bqtTrId\b/g) {
    my $line = 1 + (substr($_, 0, $-[0]) =~ tr/\n//);
    print "$ARGV:$line: a static initialised by qtTrId\n";
  }
  while (/^(\s*)(?:struct|class)\s+\w+\s*\{(.*?)^\1\};/msg) {
    my ($body, $at) = ($2, $-[0]);
    if ($body =~ /^\s*(?:QString|std::string)\s+\w+\s*=\s*qtTrId\b/m) {
      my $line = 1 + (substr($_, 0, $at) =~ tr/\n//);
      print "$ARGV:$line: a structure of texts translated as it is made\n";
    }
  }')
[ -z "$found" ] || fail 'a private translation cache (use TrOnce, gui/common/tr_once.h)' "$found"

# Set-if-changed: compare, store, emit, by hand.
found=$(find gui -name '*.cpp' -print0 | xargs -0 perl -0777 -ne '
  for my $form (qr/if \(\s*(\w+)\s*==\s*(\w+)\s*\)\s*return;\s*(?:\1|\2)\s*=\s*(?:\1|\2)\s*;\s*emit\b/,
                qr/if \(\s*(\w+)\s*!=\s*(\w+)\s*\)\s*\{\s*(?:\1|\2)\s*=\s*(?:\1|\2)\s*;\s*emit\b/) {
    while (/$form/g) {
      my $line = 1 + (substr($_, 0, $-[0]) =~ tr/\n//);
      print "$ARGV:$line\n";
    }
  }')
[ -z "$found" ] || fail 'a hand-written set-if-changed (use SetIfChanged, gui/common/set_if_changed.h)' "$found"

# The typed reader of an event field: a variant reader of its own, or a kind compared by hand.
found=$(matches 'bool\s+\w+\(const (uvo::types::)?variant_t&' gui/common/event_fields.h gui/common/event_fields.cpp)
[ -z "$found" ] || fail 'a private reader of a field value (use gui/common/event_fields.h)' "$found"
found=$(matches '\.kind\(\)\s*(==|!=)' gui/common/event_fields.cpp)
[ -z "$found" ] || fail 'a value kind compared by hand (use gui/common/event_fields.h)' "$found"

# The check and trace headers: built by the framework's check macros only.
found=$(grep -rnE --include='*.cpp' --include='*.h' 'format_check_error_header\s*\{' gui qmx_common remote remote_actions \
  types app || true)
[ -z "$found" ] || fail 'a check header built by hand (UVO_TRACE_CHECK_FAILED_AT, uvo/rtl/check.h)' "$found"

# The control-character escape.
found=$(matches '"abtnvfr"|"\\\\[abtnvfr]"' gui/common/text_escape.cpp)
[ -z "$found" ] || fail 'a private control-character escape (use gui/common/text_escape.h)' "$found"

# One shape for the models: QML types are registered by their folder's Register...QmlTypes,
# handler tables are the kit's, and a filter is its handler table's.
found=$(grep -rnE --include='*.cpp' 'qmlRegister\w*Type' gui | grep -vE '^gui/([a-z_]+/)?qml_types\.cpp:|^gui/common/user_role\.cpp:' || true)
[ -z "$found" ] || fail 'a QML type registered outside its folder'"'"'s Register...QmlTypes' "$found"
found=$(matches 'enum class Handler\b|std::map<std::uint32_t, Handler>|kHandledEvents|switch \(event\.type\)' gui/common/model_events.h)
[ -z "$found" ] || fail 'a dispatch of its own (EventHandlers, DispatchEvent, FilterOf in gui/common/model_events.h)' "$found"

# The kit stands on its own: it reaches into no subsystem folder.
found=$(grep -rnE '#include <gui/' gui/common | grep -vE '#include <gui/(common/|vrek_gui\.h>)' || true)
[ -z "$found" ] || fail 'the kit includes a subsystem header' "$found"
found=$(matches 'indexOfEnumerator' gui/common/meta_enum.cpp)
[ -z "$found" ] || fail 'a private meta-enumeration table (MetaEnumToHash, gui/common/meta_enum.h)' "$found"

[ "$status" -eq 0 ] && echo "no private copy of a kit piece under gui/"
exit "$status"

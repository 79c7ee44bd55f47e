#!/usr/bin/env bash
# Whether a suppression file hides what it is there for and nothing of the project's own:
# runs the sanitizer probe (sanitizer_probe.cpp) in one mode with the file, under the
# options `make tsan` and `make asan` give, and checks that the report it must give comes,
# naming the probe's function, or that no report comes at all.
#
#   suppressions_test.sh PROBE SUPPRESSION_FILE MODE reported FUNCTION
#   suppressions_test.sh PROBE SUPPRESSION_FILE MODE silent
set -uo pipefail

probe=${1:?probe} file=${2:?suppression file} mode=${3:?mode} expect=${4:?reported or silent}
function=${5:-}
[ -r "$file" ] || { echo "FAIL: cannot read $file"; exit 1; }

export QT_QPA_PLATFORM=offscreen
case "$(basename "$file")" in
  tsan.supp)
    export TSAN_OPTIONS="ignore_noninstrumented_modules=1:suppressions=$file"
    report="WARNING: ThreadSanitizer"
    ;;
  lsan.supp)
    export ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=0"
    export LSAN_OPTIONS="suppressions=$file"
    report="ERROR: LeakSanitizer"
    ;;
  *)
    echo "FAIL: no sanitizer reads $file"
    exit 1
    ;;
esac

output=$("$probe" "$mode" 2>&1)
status=$?
case "$expect" in
  reported)
    if ! grep -q "$report" <<<"$output" || ! grep -q "$function" <<<"$output"; then
      echo "$output"
      echo "FAIL: $mode: no report naming $function with $file"
      exit 1
    fi
    ;;
  silent)
    if grep -q "$report" <<<"$output" || [ "$status" != 0 ]; then
      echo "$output"
      echo "FAIL: $mode: a report (exit status $status) with $file"
      exit 1
    fi
    ;;
  *)
    echo "FAIL: expect reported or silent, not $expect"
    exit 1
    ;;
esac
echo "ok: $mode $expect with $file"

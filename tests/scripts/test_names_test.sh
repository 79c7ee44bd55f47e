#!/usr/bin/env bash
# The names CTest gives the tests stay the same from build to build and say what each case
# checks: none carries GoogleTest's print of a parameter ("GetParam() = 24-byte object
# <...>", pointer bytes among them), and no case of a parameterised suite is a bare number,
# which says nothing and moves when a case is added (each suite names its cases).
#
#   test_names_test.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?build folder}")

listing=$(cd "$build" && ctest -N) || { echo "FAIL: ctest cannot list the tests of $build"; exit 1; }
names=$(sed -n 's/^ *Test *#[0-9]*: //p' <<<"$listing")
count=$(grep -c . <<<"$names" || true)
if [ "$count" -lt 100 ]; then
  echo "FAIL: only $count tests listed in $build"
  exit 1
fi

status=0
printed=$(grep -E 'GetParam\(\)|TypeParam|-byte object' <<<"$names" || true)
if [ -n "$printed" ]; then
  echo "FAIL: $(grep -c . <<<"$printed") names carry a printed parameter, for example:"
  head -n 5 <<<"$printed"
  status=1
fi
numbered=$(grep -E '/[0-9]+$' <<<"$names" || true)
if [ -n "$numbered" ]; then
  echo "FAIL: $(grep -c . <<<"$numbered") cases are named by their number; give the suite a name generator:"
  head -n 5 <<<"$numbered"
  status=1
fi
[ "$status" = 0 ] && echo "$count test names, each stable and named"
exit "$status"

#!/usr/bin/env bash
# Stages a build's product tree, runs a command in it (scripts/run-in-product-tree.sh) and
# removes the stage again, ending with the command's status:
#
#   run-in-staged-tree.sh BUILD_DIR STAGE_DIR COMMAND [ARGUMENT...]
set -euo pipefail

if [ "$#" -lt 3 ]; then
  echo "usage: $0 BUILD_DIR STAGE_DIR COMMAND [ARGUMENT...]" >&2
  exit 2
fi
scripts=$(dirname "$(realpath "$0")")
build=$1
stage=$2
shift 2
"$scripts/stage-product-tree.sh" "$build" "$stage"
status=0
"$scripts/run-in-product-tree.sh" "$stage" "$@" || status=$?
rm -rf "$stage"
exit "$status"

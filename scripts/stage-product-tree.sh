#!/usr/bin/env bash
# Lays out the product tree of a build in a staging root, as the installed product has it,
# for scripts/run-in-product-tree.sh: the demo, the start-up benchmark, the soak and the
# end-to-end tests run the program from it.
#
#   stage-product-tree.sh BUILD_DIR STAGE_DIR
#
# STAGE_DIR is made afresh. Everything a run inside the product tree needs from the build
# goes in here, so that each user of a staged tree gets the same.
set -euo pipefail

if [ "$#" -ne 2 ]; then
  echo "usage: $0 BUILD_DIR STAGE_DIR" >&2
  exit 2
fi
build=$(realpath "$1")
stage=$(realpath -m "$2")

rm -rf "$stage"
mkdir -p "$stage"
if ! log=$(DESTDIR="$stage" cmake --install "$build" 2>&1); then
  echo "$log" >&2
  echo "stage-product-tree: cannot install $build into $stage" >&2
  exit 1
fi
mkdir -p "$stage/opt/morvantis" "$stage/var/opt/morvantis" "$stage/var/log/morvantis"

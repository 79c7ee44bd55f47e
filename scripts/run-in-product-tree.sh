#!/usr/bin/env bash
# Runs a command with a staged product tree in place of the installed one, in a private
# mount namespace, so that nothing appears on the real system:
#
#   run-in-product-tree.sh [--data DATA_DIR] STAGE_DIR COMMAND [ARGUMENT...]
#
# STAGE_DIR is a tree made by scripts/stage-product-tree.sh. Inside, "/opt/morvantis",
# "/var/opt/morvantis" and "/var/log/morvantis" are the staged folders, "/run" (the service
# socket's home) and "/tmp" (the pid lock file's) are empty and private. With --data the
# staged tree is shared with other runs: "/opt/morvantis" is mounted read-only, and the two
# folders the product writes are DATA_DIR's own (made from the stage's). An X display given
# in DISPLAY stays reachable. Needs root, as the machines and CI have.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/sanitizer-files.sh"

if [ "${1:-}" != "--inside" ]; then
  data=""
  if [ "${1:-}" = "--data" ]; then
    data=${2:?data folder}
    shift 2
  fi
  if [ "$#" -lt 2 ]; then
    echo "usage: $0 [--data DATA_DIR] STAGE_DIR COMMAND [ARGUMENT...]" >&2
    exit 2
  fi
  stage=$(realpath "$1")
  shift
  read_only=""
  if [ -n "$data" ]; then
    read_only=ro
    data=$(realpath -m "$data")
    rm -rf "$data"
    mkdir -p "$data/var"
    if [ -d "$stage/var" ]; then cp -a "$stage/var/." "$data/var/"; fi
  else
    data=$stage
  fi
  mkdir -p "$stage/opt/morvantis" "$data/var/opt/morvantis" "$data/var/log/morvantis"
  # The X authority file may live under /run, which is about to be covered.
  if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
    cp "$XAUTHORITY" "$data/.Xauthority"
    export XAUTHORITY="$data/.Xauthority"
  fi
  exec unshare --mount --propagation private "$0" --inside "$stage" "$data" "$read_only" "$@"
fi

shift
stage=$1
data=$2
read_only=$3
shift 3

# A tmpfs over each parent first, so that the mount points are made inside it.
for parent in /opt /var/opt /var/log; do
  mount -t tmpfs -o mode=0755 tmpfs "$parent"
  mkdir -p "$parent/morvantis"
done
mount --bind "$stage/opt/morvantis" /opt/morvantis
# A shared tree stays as it was staged, whatever a run does.
[ -z "$read_only" ] || mount -o remount,bind,ro /opt/morvantis
mount --bind "$data/var/opt/morvantis" /var/opt/morvantis
mount --bind "$data/var/log/morvantis" /var/log/morvantis
mount -t tmpfs -o mode=0755 tmpfs /run
# The namespace's own copies of the sanitizers' suppression files, wherever the checkout is.
copy_sanitizer_files /run/.sanitizers

# A private /tmp, keeping the X server sockets of the real one.
x11_sockets=""
if [ -d /tmp/.X11-unix ]; then
  x11_sockets=/run/.x11-unix
  mkdir -p "$x11_sockets"
  mount --bind /tmp/.X11-unix "$x11_sockets"
fi
# Work that itself lives under /tmp (a checkout, its build tree, the stage, the script and
# command paths) stays reachable at the same path: its top folder is bound back in.
keep=()
for path in "$PWD" "$stage" "$data" "$(dirname "$(realpath "$0")")" "$@"; do
  case "$path" in
    /tmp/?*)
      rest=${path#/tmp/}
      top=/tmp/${rest%%/*}
      [ -e "$top" ] && keep+=("$top")
      ;;
  esac
done
host_tmp=""
if [ "${#keep[@]}" -gt 0 ]; then
  host_tmp=/run/.host-tmp
  mkdir -p "$host_tmp"
  mount --bind /tmp "$host_tmp"
fi
mount -t tmpfs -o mode=1777 tmpfs /tmp
if [ -n "$x11_sockets" ]; then
  mkdir -p /tmp/.X11-unix
  mount --move "$x11_sockets" /tmp/.X11-unix
  rmdir "$x11_sockets"
fi
if [ -n "$host_tmp" ]; then
  for top in $(printf '%s\n' "${keep[@]}" | sort -u); do
    if [ -d "$host_tmp/${top#/tmp/}" ]; then mkdir -p "$top"; else touch "$top"; fi
    mount --bind "$host_tmp/${top#/tmp/}" "$top"
  done
  umount "$host_tmp"
  rmdir "$host_tmp"
fi

export XDG_RUNTIME_DIR=/run/user/$(id -u)
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"
exec "$@"

#!/usr/bin/env bash
# Runs a command with a staged product tree in place of the installed one, in a private
# mount namespace, so that nothing appears on the real system:
#
#   run-in-product-tree.sh STAGE_DIR COMMAND [ARGUMENT...]
#
# STAGE_DIR is a DESTDIR of `cmake --install`. Inside, "/opt/morvantis", "/var/opt/morvantis"
# and "/var/log/morvantis" are the staged folders, "/run" (the service socket's home) and
# "/tmp" (the pid lock file's) are empty and private. An X display given in DISPLAY stays
# reachable. Needs root, as the machines and CI have.
set -euo pipefail
source "$(dirname "$(realpath "$0")")/sanitizer-files.sh"

if [ "${1:-}" != "--inside" ]; then
  if [ "$#" -lt 2 ]; then
    echo "usage: $0 STAGE_DIR COMMAND [ARGUMENT...]" >&2
    exit 2
  fi
  stage=$(realpath "$1")
  shift
  mkdir -p "$stage/opt/morvantis" "$stage/var/opt/morvantis" "$stage/var/log/morvantis"
  # The X authority file may live under /run, which is about to be covered.
  if [ -n "${XAUTHORITY:-}" ] && [ -f "$XAUTHORITY" ]; then
    cp "$XAUTHORITY" "$stage/.Xauthority"
    export XAUTHORITY="$stage/.Xauthority"
  fi
  exec unshare --mount --propagation private "$0" --inside "$stage" "$@"
fi

shift
stage=$1
shift

# A tmpfs over each parent first, so that the mount points are made inside it.
for parent in /opt /var/opt /var/log; do
  mount -t tmpfs -o mode=0755 tmpfs "$parent"
  mkdir -p "$parent/morvantis"
  mount --bind "$stage$parent/morvantis" "$parent/morvantis"
done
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
for path in "$PWD" "$stage" "$(dirname "$(realpath "$0")")" "$@"; do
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

#!/usr/bin/env bash
# scripts/install-deps.sh while another package manager holds apt's lock: it waits, says
# so, and installs once the lock is free. Runs in a private mount namespace with its own
# /var/lib/dpkg, apt's lock there held by this test, and stand-ins for dpkg-query and
# apt-get that refuse to work while the lock is held, as apt does.
#
#   install_deps_test.sh SOURCE_DIR WORK_DIR
# Needs root (unshare, mounts); exits 77 (skipped) without it.
set -euo pipefail

if [ "${1:-}" != "--inside" ]; then
  if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null || ! command -v python3 >/dev/null; then
    echo "SKIP: needs root, unshare and python3"
    exit 77
  fi
  source_dir=$(realpath "$1")
  work=$(realpath -m "$2")
  rm -rf "$work"
  mkdir -p "$work"
  exec unshare --mount --propagation private "$0" --inside "$source_dir" "$work"
fi
source_dir=$2
work=$3

mount -t tmpfs -o mode=0755 tmpfs /var/lib/dpkg
lock=/var/lib/dpkg/lock-frontend
: >"$lock"

# apt's locks are fcntl locks: the same kind here.
hold_lock() {
  python3 -c '
import fcntl, sys, time
f = open(sys.argv[1], "w")
fcntl.lockf(f, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(float(sys.argv[3]))' "$lock" "$work/held" "$1" &
  holder=$!
  local i
  for ((i = 0; i < 50; i++)); do
    [ -e "$work/held" ] && return 0
    sleep 0.1
  done
  echo "FAIL: the test could not take the lock"
  exit 1
}

mkdir -p "$work/bin"
# Every package is missing.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
exit 1
EOF
cat >"$work/bin/apt-get" <<EOF
#!/bin/sh
if ! python3 -c 'import fcntl, sys; fcntl.lockf(open(sys.argv[1], "w"), fcntl.LOCK_EX | fcntl.LOCK_NB)' "$lock" 2>/dev/null; then
  echo "E: Could not get lock $lock" >&2
  exit 100
fi
echo "\$*" >>"$work/apt-get.calls"
EOF
chmod +x "$work/bin/dpkg-query" "$work/bin/apt-get"

failures=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi
}

# Held for two seconds: the installer waits, then installs.
hold_lock 2
status=0
PATH="$work/bin:$PATH" bash "$source_dir/scripts/install-deps.sh" >"$work/out" 2>&1 || status=$?
wait "$holder" || true
cat "$work/out"
check "installs once the lock is free" '[ "$status" = 0 ]'
check "says that it waits, and for whom" 'grep -q "another package manager (pid $holder) holds apt.s lock; waiting" "$work/out"'
check "updates, then installs" '[ "$(cut -d" " -f3 "$work/apt-get.calls" | tr "\n" " ")" = "update install " ]'

# Held for longer than the installer waits: it gives up with a message, and runs nothing.
rm -f "$work/held" "$work/apt-get.calls"
hold_lock 30
status=0
INSTALL_DEPS_LOCK_TIMEOUT=1 PATH="$work/bin:$PATH" bash "$source_dir/scripts/install-deps.sh" >"$work/out" 2>&1 ||
  status=$?
kill "$holder" 2>/dev/null || true
wait "$holder" 2>/dev/null || true
cat "$work/out"
check "gives up after its timeout" '[ "$status" = 1 ]'
check "says that it gave up" 'grep -q "still held after 1 s; giving up" "$work/out"'
check "runs no apt-get while the lock is held" '[ ! -e "$work/apt-get.calls" ]'

[ "$failures" = 0 ]

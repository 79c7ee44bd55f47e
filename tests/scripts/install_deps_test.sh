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
# apt's other locks too, so that the system's own apt at work does not enter the test.
for dir in /var/lib/apt/lists /var/cache/apt/archives; do
  if [ -d "$dir" ]; then mount -t tmpfs -o mode=0755 tmpfs "$dir"; fi
done
lock=/var/lib/dpkg/lock-frontend
: >"$lock"

# apt's locks are fcntl locks: the same kind here. Held for at most SECONDS, and let go
# early once the file UNTIL (if named) says that someone waits: on a loaded machine the
# installer may take longer than any fixed time to reach the lock.
#   python3 -c "$lock_and_sleep" LOCK HELD_MARK SECONDS [UNTIL]
lock_and_sleep='
import fcntl, os, sys, time
f = open(sys.argv[1], "w")
fcntl.lockf(f, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
deadline = time.monotonic() + float(sys.argv[3])
until = sys.argv[4] if len(sys.argv) > 4 else None
while time.monotonic() < deadline:
    if until and os.path.exists(until) and b"; waiting" in open(until, "rb").read():
        break
    time.sleep(0.05)'
hold_lock() {
  python3 -c "$lock_and_sleep" "$lock" "$work/held" "$@" &
  holder=$!
  local i
  for ((i = 0; i < 200; i++)); do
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

# Held until the installer says it waits: it waits, then installs.
rm -f "$work/out"
hold_lock 60 "$work/out"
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

# A file of the same name locked in another mount namespace (a container's apt) is not
# this system's lock: the installer does not wait for it.
rm -f "$work/held" "$work/apt-get.calls"
unshare --mount --propagation private bash -c '
mount -t tmpfs -o mode=0755 tmpfs /var/lib/dpkg
: >"$1"
exec python3 -c "$2" "$1" "$3" 30' - "$lock" "$lock_and_sleep" "$work/held" &
stranger=$!
for ((i = 0; i < 200; i++)); do
  [ -e "$work/held" ] && break
  sleep 0.1
done
status=0
INSTALL_DEPS_LOCK_TIMEOUT=1 PATH="$work/bin:$PATH" bash "$source_dir/scripts/install-deps.sh" >"$work/out" 2>&1 ||
  status=$?
held_elsewhere=no
[ -e "$work/held" ] && kill -0 "$stranger" 2>/dev/null && held_elsewhere=yes
kill "$stranger" 2>/dev/null || true
wait "$stranger" 2>/dev/null || true
cat "$work/out"
check "the other namespace's lock was held meanwhile" '[ "$held_elsewhere" = yes ]'
check "installs without waiting for another namespace's lock" '[ "$status" = 0 ]'
check "does not take it for its own" '! grep -q "holds apt.s lock" "$work/out"'

[ "$failures" = 0 ]

#!/bin/bash
# Start-up of the installed program: single-instance lock, loader failures, signals and
# the restart after a product update. Runs the staged installation in a private mount
# namespace, so nothing appears under /opt, /var, /run or /tmp of the real system.
#
# Usage: startup_e2e.sh <build directory>
# Needs root (unshare, mounts, setpriv); exits 77 (skipped) without it.

set -u
source "$(dirname "$(realpath "$0")")/../../scripts/sanitizer-files.sh"

if [ "${1:-}" = "--inside" ]; then
    inside=1
    stage=$2
else
    inside=0
    build=${1:?build directory}
fi

if [ "$inside" = 0 ]; then
    if [ "$(id -u)" != 0 ] || ! command -v unshare >/dev/null || ! command -v setpriv >/dev/null; then
        echo "SKIP: needs root, unshare and setpriv"
        exit 77
    fi
    stage=$(mktemp -d "$build/e2e-startup.XXXXXX")
    trap 'rm -rf "$stage"' EXIT
    # The cases replace the program and move the loader away: a copy of its own of the
    # build's staged tree (ZOLM_STAGE), or one staged here.
    if [ -n "${ZOLM_STAGE:-}" ]; then
        mkdir "$stage/root"
        cp -a "$ZOLM_STAGE/." "$stage/root/" || exit 1
    else
        "$(dirname "$(realpath "$0")")/../../scripts/stage-product-tree.sh" "$build" "$stage/root" || exit 1
    fi
    mkdir -p "$stage/root/var/opt/morvantis/zolm/common" "$stage/root/var/log/morvantis"
    unshare --mount --propagation private "$0" --inside "$stage"
    exit $?
fi

# --- inside the private mount namespace -------------------------------------------------
root=$stage/root
for parent in /opt /var/opt /var/log; do
    mount -t tmpfs -o mode=0755 tmpfs "$parent"
    mkdir "$parent/morvantis"
    mount --bind "$root$parent/morvantis" "$parent/morvantis"
done
mount -t tmpfs -o mode=0755 tmpfs /run
# The empty /tmp below hides a checkout under /tmp, and with it the suppression files.
copy_sanitizer_files /run/.sanitizers || exit 1
mount -t tmpfs -o mode=1777 tmpfs /tmp
chmod 0755 /opt/morvantis /var/opt/morvantis /var/log/morvantis

export QT_QPA_PLATFORM=offscreen
export QT_QUICK_BACKEND=software
export XDG_RUNTIME_DIR=/tmp/runtime-e2e
mkdir -p -m 0700 "$XDG_RUNTIME_DIR"

source "$(dirname "$(realpath "$0")")/warnings.sh"
program=/opt/morvantis/zolm/libexec/zolm-gui
loader=/opt/morvantis/zolm/lib64/libapp_core_legacy.so
failures=0
children=()

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() {
    echo "ok: $*"
}
# Each child leads a process group of its own (started through `spawn`): killing the
# group also ends what it started, such as the `sleep` under `flock`, which holds the lock
# and the test's output open.
cleanup_children() {
    for pid in "${children[@]}"; do
        kill -KILL -- "-$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    children=()
}
# Runs a command in the background as the leader of a new process group; sets `spawned`.
# setsid does not fork here (a background job leads no group), so the pid is the command's.
spawn() {
    setsid "$@" &
    spawned=$!
    children+=($spawned)
}
# Waits until someone holds the lock on the file (up to twenty seconds).
lock_held() {
    local i
    for ((i = 0; i < 200; i++)); do
        flock -n "$1" true || return 0
        sleep 0.1
    done
    return 1
}
# True when nobody holds the lock on the file any more (a killed group's processes close the
# file as they die, a moment after the signal; on a loaded machine, more than a moment).
lock_released() {
    local i
    for ((i = 0; i < 200; i++)); do
        flock -n "$1" true && return 0
        sleep 0.1
    done
    return 1
}
trap cleanup_children EXIT

# Waits until a file exists (up to $2 tenths of a second).
wait_for_file() {
    local i
    for ((i = 0; i < $2; i++)); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
# Waits until the running program's first page is made (up to $1 tenths of a second): its
# signal handlers are in place by then.
wait_for_first_page() {
    local i
    for ((i = 0; i < $1; i++)); do
        grep -aq "page shown: " /tmp/app.err 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
wait_for_exit() {
    local i
    for ((i = 0; i < $2; i++)); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# Runs the program (optionally as another user) and keeps its output and status.
run_program() {
    local user=$1
    shift
    if [ "$user" = 0 ]; then
        "$program" "$@" >/tmp/out 2>/tmp/err
    else
        setpriv --reuid="$user" --regid="$user" --clear-groups "$program" "$@" >/tmp/out 2>/tmp/err
    fi
    status=$?
}

# --- lock held by something that cannot be notified ---------------------------------------
# A holder whose pid does not exist: the send fails with "No such process".
pidfile=/tmp/.zolm-gui-0.pid
printf '999999999' >"$pidfile"
chmod 0600 "$pidfile"
spawn flock "$pidfile" sleep 60
lock_held "$pidfile" || fail "the test's holder did not take the lock"
run_program 0
if [ "$status" = 1 ] &&
    grep -qx "Another instance with pid 999999999 is already running but not responding: No such process" /tmp/err; then
    pass "holder that cannot be notified"
else
    fail "holder that cannot be notified: status $status, stderr: $(cat /tmp/err)"
fi
[ -e "$pidfile" ] && pass "pid file of the holder stays" || fail "pid file of the holder removed"
cleanup_children
lock_released "$pidfile" && pass "clean-up ends the holder and its child" || fail "the holder's child keeps the lock"
rm -f "$pidfile"

# Per user: a root holder that the user may not signal; the user's file is the user's own.
user=4242
userpid=/tmp/.zolm-gui-$user.pid
: >"$userpid"
chown "$user:$user" "$userpid"
chmod 0600 "$userpid"
spawn flock "$userpid" sleep 60
holder=$spawned
lock_held "$userpid" || fail "the test's holder did not take the user's lock"
# flock runs sleep as a child: the pid in the file is the holding root process.
printf '%s' "$holder" >"$userpid"
run_program "$user"
if [ "$status" = 1 ] &&
    grep -qx "Another instance with pid $holder is already running but not responding: Operation not permitted" /tmp/err; then
    pass "user cannot notify a holder of another user"
else
    fail "user and foreign holder: status $status, stderr: $(cat /tmp/err)"
fi
cleanup_children
lock_released "$userpid" && pass "clean-up ends the user's holder and its child" || fail "the user's holder's child keeps the lock"
rm -f "$userpid"

# A symbolic link planted at the user's lock file name.
ln -s /tmp/victim "$userpid"
echo precious >/tmp/victim
run_program "$user"
if [ "$status" = 1 ] && grep -q "Could not open pid: $userpid: " /tmp/err && [ "$(cat /tmp/victim)" = precious ]; then
    pass "planted link refused"
else
    fail "planted link: status $status, stderr: $(cat /tmp/err)"
fi
rm -f "$userpid" /tmp/victim

# A lock file that belongs to someone else, even one the user could write.
: >"$userpid"
chown 4343:4343 "$userpid"
chmod 0666 "$userpid"
run_program "$user"
if [ "$status" = 1 ] && grep -qx "Could not open pid: $userpid: Operation not permitted" /tmp/err &&
    [ ! -s "$userpid" ]; then
    pass "lock file of another owner refused"
else
    fail "foreign lock file: status $status, stderr: $(cat /tmp/err)"
fi
rm -f "$userpid"

# --- the application loader cannot be created --------------------------------------------
[ -e "$loader" ] && mv "$loader" "$loader.away"
run_program 0
if [ "$status" = 1 ] && grep -qx "Cannot create application loader. Code: 80010100" /tmp/err; then
    pass "missing loader library"
else
    fail "missing loader library: status $status, stderr: $(cat /tmp/err)"
fi
[ -e "$pidfile" ] && fail "pid file left after the loader failure" || pass "pid file removed after the loader failure"
run_program "$user"
[ "$status" = 1 ] && grep -qx "Cannot create application loader. Code: 80010100" /tmp/err &&
    [ ! -e "$userpid" ] && pass "missing loader library for a user" || fail "missing loader for a user: $(cat /tmp/err)"
[ -e "$loader.away" ] && mv "$loader.away" "$loader"

if [ ! -e "$loader" ]; then
    echo "no application loader installed: the running-program cases are skipped"
    [ "$failures" = 0 ] && exit 0 || exit 1
fi

# --- Qt cannot open its display: the abort while the application is made ends with 1 ------
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" >/tmp/out 2>/tmp/err
status=$?
[ "$status" = 1 ] && pass "abort while Qt starts ends with 1" || fail "abort while Qt starts: status $status"
rm -f "$pidfile"

# --- a running program --------------------------------------------------------------------
# Starts the program in the background as `user` ($1) with arguments; sets `app`.
start_program() {
    local who=$1
    shift
    # Each run's output is kept for the warnings check at the end.
    cat /tmp/app.out /tmp/app.err >>/tmp/earlier-runs.out 2>/dev/null
    if [ "$who" = 0 ]; then
        spawn "$program" "$@" >/tmp/app.out 2>/tmp/app.err
    else
        spawn setpriv --reuid="$who" --regid="$who" --clear-groups "$program" "$@" >/tmp/app.out 2>/tmp/app.err
    fi
    app=$spawned
    local file=/tmp/.zolm-gui-$who.pid i
    for ((i = 0; i < 100; i++)); do
        [ "$(cat "$file" 2>/dev/null)" = "$app" ] && return 0
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    return 1
}

# Configuration files that cannot be read cost nothing but their content.
printf '[General]\nLocale=ru_RU.UTF-8\nLocale=again\nno equals sign\n' >/var/opt/morvantis/zolm/common/zolm.ini
printf '[AcceptedAgreement\n' >/var/opt/morvantis/zolm/common/agreements.ini
# Tracing switched on by the mere presence of the variable; root writes the product folder.
mkdir -p /var/log/morvantis/zolm
export QMX_ENABLE_ALL_COMPONENTS_LOGGING=

for who in 0 "$user"; do
    if ! start_program "$who" --tray-only; then
        fail "program did not start as $who: $(cat /tmp/app.err)"
        cleanup_children
        continue
    fi
    wait_for_first_page 200 || fail "no first page as $who: $(cat /tmp/app.err)"
    run_program "$who"
    if [ "$status" = 0 ] && grep -qx "Already running instance with pid $app has been notified" /tmp/out; then
        pass "second start as $who notifies the first"
    else
        fail "second start as $who: status $status, out: $(cat /tmp/out) err: $(cat /tmp/err)"
    fi
    sleep 0.5
    kill -0 "$app" 2>/dev/null && pass "first instance survives the notification" || fail "first instance gone"
    [ -e "/tmp/.zolm-gui-$who.pid" ] && pass "pid file kept by the second start" || fail "pid file gone"

    kill -PIPE "$app"
    kill -HUP "$app"
    sleep 0.5
    kill -0 "$app" 2>/dev/null && pass "SIGPIPE and SIGHUP survived" || fail "SIGPIPE or SIGHUP ended the program"

    kill -TERM "$app"
    wait "$app"
    status=$?
    [ "$status" = 0 ] && pass "SIGTERM ends with 0 as $who" || fail "SIGTERM status $status: $(cat /tmp/app.err)"
    if [ "$who" = 0 ]; then
        grep -q "RunQtGui" "/var/log/morvantis/zolm/zolm-gui.$app.log" 2>/dev/null &&
            pass "tracing on with an empty QMX_ENABLE_ALL_COMPONENTS_LOGGING" || fail "no trace file for $app"
    fi
    [ -e "/tmp/.zolm-gui-$who.pid" ] && fail "pid file left after SIGTERM" || pass "pid file removed after SIGTERM"
    children=()
done

unset QMX_ENABLE_ALL_COMPONENTS_LOGGING
rm -f /var/opt/morvantis/zolm/common/zolm.ini /var/opt/morvantis/zolm/common/agreements.ini

if start_program 0; then
    wait_for_first_page 200 || fail "no first page before SIGINT: $(cat /tmp/app.err)"
    kill -INT "$app"
    wait "$app"
    status=$?
    [ "$status" = 0 ] && pass "SIGINT ends with 0" || fail "SIGINT status $status"
    [ -e "$pidfile" ] && fail "pid file left after SIGINT" || pass "pid file removed after SIGINT"
    children=()
else
    fail "program did not start for SIGINT: $(cat /tmp/app.err)"
fi

# --- a product update replaces the executable -------------------------------------------
cp -p "$program" /tmp/zolm-gui.orig
if start_program 0 --tray-only extra; then
    # The update: a new file under the installed name (here a recorder of how it was started).
    cat >"$program.new" <<'SCRIPT'
#!/bin/sh
if [ -e /tmp/.zolm-gui-0.pid ]; then echo "lock still there" >/tmp/restarted; exit 1; fi
echo "$0 $*" >/tmp/restarted
exec sleep 30
SCRIPT
    chmod 0755 "$program.new"
    mv "$program.new" "$program"
    if wait_for_file /tmp/restarted 150; then
        sleep 0.2
        if [ "$(cat /tmp/restarted)" = "$program --tray-only extra" ]; then
            pass "replaced executable restarts with the same arguments after the lock is gone"
        else
            fail "restart: $(cat /tmp/restarted)"
        fi
    else
        fail "no restart after the executable was replaced: $(cat /tmp/app.err)"
    fi
    cleanup_children
else
    fail "program did not start for the restart case: $(cat /tmp/app.err)"
    cleanup_children
fi
cp -p /tmp/zolm-gui.orig "$program"

# --- what the running program printed -----------------------------------------------------
warnings=$(program_warnings /tmp/earlier-runs.out /tmp/app.out /tmp/app.err)
[ -z "$warnings" ] && pass "no warnings in the program's output" || fail "the program printed warnings:"$'\n'"$warnings"

if [ "$failures" = 0 ]; then
    echo "all start-up cases passed"
    exit 0
fi
echo "$failures start-up case(s) failed"
exit 1

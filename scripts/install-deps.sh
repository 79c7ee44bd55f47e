#!/usr/bin/env bash
# Installs what the build, the tests and the demo need on Debian 12; safe to run again.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config lld
  qtbase5-dev qtdeclarative5-dev qtdeclarative5-dev-tools qtquickcontrols2-5-dev qttools5-dev-tools libqt5svg5-dev
  qml-module-qtquick2 qml-module-qtquick-controls2 qml-module-qtquick-templates2
  qml-module-qtquick-dialogs qml-module-qtquick-controls qml-module-qtquick-layouts
  qml-module-qtquick-window2 qml-module-qt-labs-platform qml-module-qttest
  libboost-dev libboost-filesystem-dev libboost-system-dev libjsoncpp-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  xvfb xauth locales tzdata fonts-roboto-unhinted util-linux x11-utils xdotool jq python3 python3-fonttools
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

# Another package manager at work (an unattended upgrade, a second install) holds apt's
# locks: wait for it rather than fail, and say so.
lock_timeout=${INSTALL_DEPS_LOCK_TIMEOUT:-600}
lock_files=(/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock)

# Locks are matched by device and inode, not by path: lslocks lists the locks of every
# process, and one in another mount namespace (a container) may hold a file of the same
# name that is not this system's.
lock_holder() {
  local ids="" f
  for f in "${lock_files[@]}"; do
    ids+="$(stat -L -c '%Hd:%Ld:%i' "$f" 2>/dev/null) " || true
  done
  $SUDO lslocks -n -r -o PID,MAJ:MIN,INODE 2>/dev/null |
    awk -v ids="$ids" 'BEGIN { n = split(ids, f, " "); for (i = 1; i <= n; i++) held[f[i]] = 1 }
                       (($2 ":" $3) in held) { print $1; exit }'
}

wait_for_package_manager() {
  local waited=0 holder
  while holder=$(lock_holder) && [ -n "$holder" ]; do
    if [ "$waited" -eq 0 ]; then
      echo "install-deps: another package manager (pid $holder) holds apt's lock; waiting up to ${lock_timeout} s"
    fi
    if [ "$waited" -ge "$lock_timeout" ]; then
      echo "install-deps: apt's lock is still held after ${lock_timeout} s; giving up" >&2
      exit 1
    fi
    sleep 1
    waited=$((waited + 1))
  done
  [ "$waited" -eq 0 ] || echo "install-deps: apt's lock is free after ${waited} s"
}

if [ "${#missing[@]}" -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  wait_for_package_manager
  # apt waits too, for a lock taken between our look and its start.
  $SUDO apt-get -o DPkg::Lock::Timeout="$lock_timeout" update -qq
  wait_for_package_manager
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout="$lock_timeout" \
    install -y -qq --no-install-recommends "${missing[@]}"
fi

# Tests switch between these locales; a fresh Debian has neither.
for loc in en_US ru_RU; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    echo "install-deps: generating ${loc}.UTF-8"
    $SUDO localedef -i "$loc" -c -f UTF-8 "${loc}.UTF-8"
  fi
done

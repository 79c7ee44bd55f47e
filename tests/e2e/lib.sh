# Shared by the end-to-end scripts and the demo; sourced inside the product tree's
# namespace (scripts/run-in-product-tree.sh). Needs PROBE (the screen probe) and ARTIFACTS,
# which enter_product_tree sets for the end-to-end scripts.

source "$(dirname "$(realpath "${BASH_SOURCE[0]}")")/warnings.sh"

ZOLM_GUI=/opt/morvantis/zolm/libexec/zolm-gui
ZOLM_SERVICE=/opt/morvantis/zolm/libexec/zolm-product-service
ZOLM_DEMO_SCENARIO=/opt/morvantis/zolm/share/product_service/demo.json

# Called as `enter_product_tree "$0" "$@"` by a script run as SCRIPT BUILD_DIR ARTIFACTS_DIR.
# Outside the namespace it runs the script again inside, in the product tree that ZOLM_STAGE
# names (staged once for the build's tests, shared read-only) or else in one it stages into
# ARTIFACTS_DIR/stage, and exits with its status: the screenshots stay as the test's
# artefacts, the product tree and its data do not. Inside it returns, with ARTIFACTS and
# PROBE set.
enter_product_tree() {
  local script=$1
  shift
  if [ "${1:-}" != "--inside" ]; then
    local build artifacts scripts status=0
    build=$(realpath "$1")
    artifacts=$(realpath -m "$2")
    scripts="$(dirname "$(realpath "${BASH_SOURCE[0]}")")/../../scripts"
    rm -rf "$artifacts"
    mkdir -p "$artifacts"
    if [ -n "${ZOLM_STAGE:-}" ]; then
      [ -d "$ZOLM_STAGE/opt/morvantis" ] || fail "no staged product tree in $ZOLM_STAGE"
      "$scripts/run-in-product-tree.sh" --data "$artifacts/data" "$ZOLM_STAGE" \
        "$script" --inside "$build" "$artifacts" || status=$?
      rm -rf "$artifacts/data"
    else
      "$scripts/run-in-staged-tree.sh" "$build" "$artifacts/stage" \
        "$script" --inside "$build" "$artifacts" || status=$?
    fi
    exit "$status"
  fi
  export ARTIFACTS=$3
  export PROBE="$2/tests/zolm-screen-probe"
}

started_pids=()

# Last started, first stopped, each one gone before the next is told: the program ends
# before the service and the X server it uses.
stop_started() {
  local i pid
  for ((i = ${#started_pids[@]} - 1; i >= 0; i--)); do
    pid=${started_pids[i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  started_pids=()
  check_sanitizer_reports
  check_program_warnings
}

# What every run of the program printed (start_gui keeps the earlier runs' output) holds no
# warning that the allow-list does not explain.
check_program_warnings() {
  local found
  found=$(program_warnings "$ARTIFACTS/zolm-gui.earlier.out" "$ARTIFACTS/zolm-gui.out" "$ARTIFACTS"/second*.err)
  [ -z "$found" ] || fail "the program printed warnings:"$'\n'"$found"
}

# In a sanitizer build a report ends only the process that made it, often at its exit,
# where nothing else would notice: any report in what the started processes wrote fails.
check_sanitizer_reports() {
  local reports
  reports=$(grep -l -a -E "ERROR: (Address|Leak)Sanitizer|runtime error: " \
    "$ARTIFACTS"/*.out "$ARTIFACTS"/*.err 2>/dev/null) || return 0
  fail "sanitizer reports in $(echo $reports)"
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts an X server on a free display and exports DISPLAY.
start_xvfb() {
  local fifo display
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  started_pids+=($!)
  read -r display <"$fifo"
  rm -f "$fifo"
  export DISPLAY=:$display
}

# Writes a copy of the demo scenario with another role and prints its path.
scenario_with_role() {
  local role=$1 file
  file=$(mktemp --suffix=.json)
  sed -E "0,/\"role\": *[0-9]+/s//\"role\": $role/" "$ZOLM_DEMO_SCENARIO" >"$file"
  echo "$file"
}

# Writes a copy of the demo scenario in a protection state and with a role, and prints its
# path. "ok" is the demo as it ships; "warning": databases out of date, the storage almost
# full, a patch ready; "critical": protection off, databases totally out of date and being
# updated (started ten minutes ago), no full scan yet, a restart required.
scenario_in_state() {
  local state=$1 role=${2:-1} file edit
  case "$state" in
    ok) edit='.' ;;
    warning) edit='.appInfo.basesInfo.state = 2 | .appInfo.patchState = 2 | .backup.settings.sizeLimit = 85' ;;
    critical) edit='.appInfo.components[0].enabled = false | .appInfo.basesInfo.state = 3
                    | .appInfo.lastMyCompScanTime = 0 | .appInfo.patchState = 3
                    | (.tasks[] | select(.taskId == 1)).state = 6
                    | (.tasks[] | select(.taskId == 6)) |= (.state = 1 | .startTime = (now | floor) - 600)' ;;
    *) fail "no such protection state: $state" ;;
  esac
  file=$(mktemp --suffix=.json)
  jq --argjson role "$role" "($edit) | .role = \$role" "$ZOLM_DEMO_SCENARIO" >"$file" || fail "cannot write the $state scenario"
  echo "$file"
}

# Moves the pointer to X Y of the screen and waits (two seconds at most) until the server
# has it there. Not `xdotool mousemove --sync`: that waits for a motion, and a pointer that
# already rests on the spot makes none.
move_pointer() {
  local x=$1 y=$2 i
  xdotool mousemove "$x" "$y"
  for ((i = 0; i < 100; i++)); do
    [ "$(xdotool getmouselocation 2>/dev/null | sed -E 's/^x:([0-9-]+) y:([0-9-]+).*/\1 \2/')" = "$x $y" ] && return 0
    sleep 0.02
  done
}

# Clicks at X Y (window coordinates) of WINDOW ("id x y w h", WHAT names it), then moves
# the pointer away, to the screen's corner, so that no hover stays behind. The pointer
# comes in first: a press that arrives with the pointer's entry is lost.
click_at() {
  local window=$1 what=$2 cx=$3 cy=$4 id x y w h
  [ -n "$window" ] || fail "no $what to click in"
  read -r id x y w h <<<"$window"
  move_pointer $((x + cx)) $((y + cy))
  sleep 0.3
  xdotool click 1
  sleep 0.2
  xdotool mousemove 0 0
}

# Clicks at X Y of the main window.
click_in_window() {
  click_at "$(main_window)" window "$1" "$2"
}

service_pid=""
start_service() {
  local scenario=$1
  "$ZOLM_SERVICE" --scenario "$scenario" >>"$ARTIFACTS/zolm-product-service.out" \
    2>>"$ARTIFACTS/zolm-product-service.err" &
  service_pid=$!
  started_pids+=("$service_pid")
  local i
  for i in $(seq 50); do
    [ -S /run/bl4control ] && return 0
    sleep 0.1
  done
  fail "the service did not open its socket"
}

# Forgets a started process once it has been reaped: its pid may belong to another
# process by the time stop_started runs.
forget_started() {
  local gone=$1 pid kept=()
  for pid in "${started_pids[@]}"; do
    [ "$pid" = "$gone" ] || kept+=("$pid")
  done
  started_pids=("${kept[@]}")
}

stop_service() {
  kill "$service_pid"
  wait "$service_pid" 2>/dev/null || true
  forget_started "$service_pid"
  rm -f /run/bl4control
}

gui_pid=""
start_gui() {
  # The pages are told apart by the last run's lines; what the earlier runs printed is kept
  # for the warnings check.
  [ -e "$ARTIFACTS/zolm-gui.out" ] && cat "$ARTIFACTS/zolm-gui.out" >>"$ARTIFACTS/zolm-gui.earlier.out"
  QT_QUICK_BACKEND=software "$ZOLM_GUI" "$@" >"$ARTIFACTS/zolm-gui.out" 2>&1 &
  gui_pid=$!
  started_pids+=("$gui_pid")
}

stop_gui() {
  kill "$gui_pid"
  wait "$gui_pid" 2>/dev/null || true
  forget_started "$gui_pid"
}

# The program's main window: "ID X Y W H" of the largest window of its class, or nothing.
main_window() {
  xwininfo -root -tree 2>/dev/null |
    awk '/\("zolm-gui" / { id=$1; n=split($0, f, " "); geo=f[n-1]; pos=f[n];
           split(geo, s, /[x+]/); split(pos, p, /\+/);
           if (s[1]*s[2] > best) { best=s[1]*s[2]; line=id " " p[2] " " p[3] " " s[1] " " s[2] } }
         END { if (line) print line }'
}

window_viewable() {
  local id=$1
  xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"
}

# The page the program last said it shows: its name, with its state after a slash when it
# has one ("MainWindow/OK", "NoConnection/unavailable", "ProtectionState/no-issues"), or
# nothing.
current_page() {
  grep -a "page shown: " "$ARTIFACTS/zolm-gui.out" 2>/dev/null | tail -n 1 | sed 's/.*page shown: //'
}

# Whether the page shown is $1: a name with its state, where "*" stands for any text
# ("Reports/*/source-10"), or a bare name for any of its states.
page_is() {
  local want=$1 page
  page=$(current_page)
  # shellcheck disable=SC2053
  [[ $page == $want ]] || { [ "${want#*/}" = "$want" ] && [ "${page%%/*}" = "$want" ]; }
}

# Saves the main window as $ARTIFACTS/$1.png and prints the page it shows; "none" when there
# is no window, "hidden" when it is not shown (nothing is saved then).
probe_page() {
  local shot=$1 window id x y w h
  window=$(main_window)
  [ -n "$window" ] || { echo none; return; }
  read -r id x y w h <<<"$window"
  window_viewable "$id" || { echo hidden; return; }
  "$PROBE" "$ARTIFACTS/$shot.png" "$x" "$y" "$w" "$h" >/dev/null || true
  local page
  page=$(current_page)
  echo "${page:-unknown}"
}

# Waits up to $2 seconds until the shown window's page is $1 (as page_is takes it); saves
# the screenshot as $3 unless that is empty. Prints the seconds taken.
wait_for_page() {
  local want=$1 limit=$2 shot=$3 start now window id rest
  start=$(date +%s.%N)
  while :; do
    now=$(date +%s.%N)
    if page_is "$want"; then
      window=$(main_window)
      read -r id rest <<<"$window"
      if [ -n "$window" ] && window_viewable "$id"; then
        awk -v a="$start" -v b="$now" 'BEGIN { printf "%.2f\n", b - a }'
        # The page is in place; give the window one more frame before the picture.
        if [ -n "$shot" ]; then
          sleep 0.2
          probe_page "$shot" >/dev/null
        fi
        return 0
      fi
    fi
    if awk -v a="$start" -v b="$now" -v l="$limit" 'BEGIN { exit !(b - a > l) }'; then
      echo "last seen: $(current_page)" >&2
      return 1
    fi
    sleep 0.1
  done
}

# Waits up to $2 seconds until the program has printed a line holding $1.
wait_for_output() {
  local text=$1 limit=$2 i
  for ((i = 0; i < limit * 10; i++)); do
    grep -aqF -- "$text" "$ARTIFACTS/zolm-gui.out" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# Stops the service and waits until the program has seen it go, so that the next service
# started is met as a new connection (with its own role).
stop_service_and_wait() {
  stop_service
  wait_for_page NoConnection/unavailable 15 "" >/dev/null || fail "the program did not see the service go"
}

# Writes a copy of the task states scenario with another role and prints its path.
ZOLM_TASK_STATES_SCENARIO=/opt/morvantis/zolm/share/product_service/task-states.json
task_states_with_role() {
  local role=$1 file
  file=$(mktemp --suffix=.json)
  sed -E "0,/\"role\": *[0-9]+/s//\"role\": $role/" "$ZOLM_TASK_STATES_SCENARIO" >"$file"
  echo "$file"
}

# Writes a copy of the demo scenario whose service starts a custom scan of one folder $1 ms
# after it came up, and prints its path.
scenario_with_custom_scan() {
  local after=$1 file
  file=$(mktemp --suffix=.json)
  sed "1a\\  \"customScans\": [{\"paths\": [\"/home/alex/Projects/website/uploads\"], \"nameByScope\": true, \"starterUid\": $(id -u), \"afterMs\": $after}]," \
    "$ZOLM_DEMO_SCENARIO" >"$file"
  echo "$file"
}

# Asks the service (SIGUSR1) for its scenario's cued batch $1 until it says the batch went
# out, which it does only once one subscriber takes every event of it; fails after $2
# seconds.
push_cued_batch() {
  local batch=$1 limit=$2 out="$ARTIFACTS/zolm-product-service.out" start lines
  start=$(date +%s)
  while (($(date +%s) - start <= limit)); do
    lines=$(wc -l <"$out")
    kill -USR1 "$service_pid"
    while [ "$(wc -l <"$out")" -le "$lines" ] && (($(date +%s) - start <= limit)); do
      sleep 0.05
    done
    if tail -n "+$((lines + 1))" "$out" | grep -q "^cued batch $batch pushed"; then
      return 0
    fi
    sleep 0.2
  done
  fail "cued batch $batch was not pushed: $(tail -n 1 "$out")"
}

# Writes a copy of the demo scenario with notifications cued in four batches, and prints its
# path, each event with the task that raised it: 1, a threat found by the file protection
# (its file name holding markup); 2, three
# of one moment: a threat on a web page, the cloud network changed with no acceptance (the
# statement link row) and a blocked host; 3, the cloud network service changed (a title
# alone); 4, a protection task that did not start.
scenario_with_notifications() {
  local file
  file=$(mktemp --suffix=.json)
  jq '.cuedEvents = [
      [{"type": 6, "severity": 1,
        "fields": [[19, [9, 1]], [11, [15, "EICAR-Test-File"]],
                   [0, [15, "/home/alex/Downloads/<b>invoice</b>.pdf.exe"]],
                   [5, [15, "File_Threat_Protection"]], [8, [10, 1]], [12, [15, "OAS"]]]}],
      [{"type": 6, "severity": 1,
        "fields": [[19, [9, 2]], [11, [15, "HEUR:Trojan.Script.Generic"]],
                   [91, [15, "http://downloads.example.net/setup.js"]],
                   [5, [15, "Web_Threat_Protection"]], [8, [10, 14]], [12, [15, "WTP"]]]},
       {"type": 89, "severity": 4, "fields": [[83, [9, 1]]]},
       {"type": 74, "severity": 1,
        "fields": [[70, [15, "192.168.10.24"]], [71, [15, "Trojan-Ransom.Linux.Agent"]],
                   [5, [15, "Network_Threat_Protection"]], [8, [10, 17]], [12, [15, "NTP"]]]}],
      [{"type": 116, "severity": 4}],
      [{"type": 24, "severity": 2,
        "fields": [[5, [15, "Firewall_Management"]], [8, [10, 12]], [12, [15, "Firewall"]], [52, [9, 2]]]}]
    ]' "$ZOLM_DEMO_SCENARIO" >"$file" || fail "cannot write the notifications scenario"
  echo "$file"
}

# The notification window: "ID X Y W H" of the program's window of the window's size (either
# language's), or nothing.
popup_window() {
  xwininfo -root -tree 2>/dev/null |
    awk '/\("zolm-gui" / { id=$1; n=split($0, f, " "); geo=f[n-1]; pos=f[n];
           split(geo, s, /[x+]/); split(pos, p, /\+/);
           if ((s[1] == 378 || s[1] == 458) && (s[2] == 170 || s[2] == 200)) line=id " " p[2] " " p[3] " " s[1] " " s[2] }
         END { if (line) print line }'
}

# What the notification window last said it shows: "1/3", or "closed", or nothing.
current_popup() {
  grep -a "popup shown: " "$ARTIFACTS/zolm-gui.out" 2>/dev/null | tail -n 1 | sed 's/.*popup shown: //'
}

# Waits up to $2 seconds until the notification window shows $1 (as current_popup prints
# it) and, unless that is "closed", stands at the bottom right of the 1280 x 800 screen, 32
# pixels from each edge; saves the whole screen as $3 unless that is empty.
wait_for_popup() {
  local want=$1 limit=$2 shot=$3 start window id x y w h
  start=$(date +%s)
  while (($(date +%s) - start <= limit)); do
    if [ "$(current_popup)" = "$want" ]; then
      window=$(popup_window)
      if [ "$want" = closed ]; then
        if [ -z "$window" ] || ! window_viewable "${window%% *}"; then
          [ -z "$shot" ] || "$PROBE" "$ARTIFACTS/$shot.png" 0 0 1280 800 >/dev/null || true
          return 0
        fi
      elif [ -n "$window" ]; then
        read -r id x y w h <<<"$window"
        if window_viewable "$id" && [ $((x + w)) -eq 1248 ] && [ $((y + h)) -eq 768 ]; then
          # One more frame for the rows of the entry just shown.
          if [ -n "$shot" ]; then
            sleep 0.2
            "$PROBE" "$ARTIFACTS/$shot.png" 0 0 1280 800 >/dev/null || true
          fi
          return 0
        fi
      fi
    fi
    sleep 0.1
  done
  echo "last seen: $(current_popup) $(popup_window)" >&2
  return 1
}

# Clicks at X Y of the notification window.
click_in_popup() {
  click_at "$(popup_window)" "notification window" "$1" "$2"
}

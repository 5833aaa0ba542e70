# shellcheck shell=bash
# The X session of an end-to-end script: its own Xvfb on a free display and
# openbox, the waits and the helpers around them, and a cleanup that on
# failure leaves a screenshot and the logs of $work in $artifacts.
#
# Sourced once the script has set
#   work       its private temporary folder, removed at the end
#   artifacts  where screenshots and logs go, each named "$prefix-..."
#   prefix     e.g. "e2e"; the files of an earlier run with it are removed
#   app_name   the program under test, for messages
# It sets the EXIT trap. A script with more to stop defines cleanup_more,
# which runs after the X server has stopped. Sets step, app_pid and display.

: "${work:?}" "${artifacts:?}" "${prefix:?}" "${app_name:?}"
xvfb_pid="" wm_pid="" app_pid="" display="" step="starting"
mkdir -p "$artifacts"
rm -f "$artifacts/$prefix"-*.png "$artifacts/$prefix"-*.log

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install_deps.sh test installs it)"
  done
}

screenshot() {
  [ -n "$display" ] || return 0
  import -display ":$display" -window root "$artifacts/$1.png" 2>/dev/null || true
}

# A screenshot of a step, when TAVRIX_E2E_SHOTS=1.
shot() {
  [ "${TAVRIX_E2E_SHOTS:-0}" = 1 ] && screenshot "$prefix-$1"
  return 0
}

# Asks a process to end, then kills it after 5 s.
stop() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

cleanup() {
  local status=$? log
  if [ $status -ne 0 ]; then
    echo "FAIL at step: $step" >&2
    if [ -n "$display" ]; then
      screenshot "$prefix-failure"
      echo "screenshot: $artifacts/$prefix-failure.png" >&2
    fi
    for log in "$work"/*.log; do
      [ -s "$log" ] || continue
      cp "$log" "$artifacts/$prefix-$(basename "$log")"
      echo "--- $(basename "$log")" >&2
      tail -n 40 "$log" >&2
    done
  fi
  stop "$app_pid"
  stop "$wm_pid"
  stop "$xvfb_pid"
  if declare -F cleanup_more >/dev/null; then cleanup_more; fi
  rm -rf "$work"
  exit $status
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Polls a command every 0.1 s until it succeeds; fails after the timeout (s)
# or when the program under test has ended.
wait_for() {
  local what=$1 timeout=$2
  shift 2
  step="waiting for $what"
  local deadline=$((SECONDS + timeout))
  until "$@" >/dev/null 2>&1; do
    [ $SECONDS -lt $deadline ] || fail "timed out after ${timeout}s waiting for $what"
    if [ -n "$app_pid" ] && ! kill -0 "$app_pid" 2>/dev/null; then
      fail "$app_name ended while waiting for $what"
    fi
    sleep 0.1
  done
}

# Starts Xvfb with a screen of $1 (WIDTHxHEIGHT) and openbox on it, and points
# DISPLAY, HOME and the XDG folders of what runs next at them.
start_session() {
  step="starting Xvfb"
  # -displayfd makes the server pick a free display and write its number;
  # -noreset keeps it from resetting, and refusing connections for a moment,
  # whenever its last client (our first xprop) disconnects.
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/display" >/dev/null 2>"$work/xvfb.log" &
  xvfb_pid=$!
  wait_for "Xvfb to report its display number" 20 display_known
  display=$(head -n 1 "$work/display")
  export DISPLAY=":$display"
  wait_for "Xvfb to accept connections" 20 xprop -root

  mkdir -p "$work/home" "$work/config" "$work/runtime"
  chmod 700 "$work/runtime"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb
  unset WAYLAND_DISPLAY SESSION_MANAGER

  step="starting openbox"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_for "openbox to manage the screen" 20 wm_running
}
display_known() { grep -q '^[0-9][0-9]*$' "$work/display"; }
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

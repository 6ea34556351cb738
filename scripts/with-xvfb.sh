#!/usr/bin/env bash
# with-xvfb.sh COMMAND [ARGS...]
# Runs COMMAND on a private X server (Xvfb) with a real window manager (openbox), so
# that placement, frames, focus and input reach the program as on a desktop. DISPLAY
# names that server for COMMAND; the server and the manager end with it. Every
# program started here is given that display in its own environment: a display the
# caller had never reaches them.
set -euo pipefail

# Every wait polls its condition and gives up after this one limit (seconds).
limit=60

work=$(mktemp -d)
cleanup() {
  [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
  [ -n "${server:-}" ] && kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY XAUTHORITY

# The server picks a free display number itself and writes it to the pipe once it
# accepts connections.
mkfifo "$work/displayfd"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$work/displayfd" >"$work/xvfb.log" 2>&1 &
server=$!
read -r -t "$limit" number <"$work/displayfd" && [ -n "$number" ] ||
  { cat "$work/xvfb.log" >&2; echo "with-xvfb.sh: Xvfb did not start" >&2; exit 1; }
display=":$number"

# wait_for DESCRIPTION COMMAND...: polls COMMAND until it succeeds, within the limit.
wait_for() {
  local what=$1 end=$((SECONDS + limit))
  shift
  until "$@" >/dev/null 2>&1; do
    kill -0 "$server" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "with-xvfb.sh: Xvfb ended" >&2; exit 1; }
    [ "$SECONDS" -lt "$end" ] || { echo "with-xvfb.sh: $what within ${limit}s" >&2; return 1; }
    sleep 0.05
  done
}
manager_ready() { DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'; }

wait_for "Xvfb did not answer" env DISPLAY="$display" xdpyinfo || { cat "$work/xvfb.log" >&2; exit 1; }
DISPLAY="$display" HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
wait_for "openbox did not start" manager_ready || { cat "$work/openbox.log" >&2; exit 1; }

set +e
DISPLAY="$display" "$@"
status=$?
set -e
exit $status

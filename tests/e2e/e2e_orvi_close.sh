#!/usr/bin/env bash
# In developer mode the cursor stays visible over the demo (the overlay needs it), and a
# window manager's close request ends the program at once with exit code 0, through the
# usual shutdown.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
need_tool PROBE x11_probe

start_demo
win="$(demo_window)"
timeout 10 xdotool mousemove --window "$win" 200 150 >/dev/null 2>&1 || fail "could not move the pointer over the window"
sleep 0.2
cursor="$(timeout 10 "$PROBE" cursor)"
[ "$cursor" = visible ] || fail "the cursor is $cursor over the demo window in developer mode"
timeout 10 "$PROBE" close "$win" || fail "could not send the close request"
wait_app 30
[ "$RC" = 0 ] || fail "exit code $RC after the close request"
expect_in_order "starting demo now!" "demo stopped!" "demo quitting.."
[ "$(log_messages | tail -n 1)" = "demo quitting.." ] || fail "log does not end with the teardown line"
echo "ok"

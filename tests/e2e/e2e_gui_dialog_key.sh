#!/usr/bin/env bash
# A dialog opened by a button holds the keyboard from the frame it opens in: the test
# window's "dialog" button (gui_testbed) is released and S pressed in the same breath, so
# that S comes with the message right after the release, in the frame whose routing opens
# the dialog. S does not mute the music and is not typed into the dialog's field; a key
# typed afterwards is.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
need_tool ORVI gui_testbed

start_demo
focus_demo_window
window_geometry

# The button lies at (620, 120) in the window, 70 wide. The keys go through the focused
# window, as the mouse does, so that they arrive in the order sent.
timeout 10 xdotool mousemove --window "$WIN" 650 127 >/dev/null 2>&1
sleep 0.3
timeout 10 xdotool mousedown 1 >/dev/null 2>&1
sleep 0.5
timeout 10 xdotool mouseup 1 keydown s >/dev/null 2>&1
wait_log "test dialog opened" 20 || fail "the button did not open the dialog"
sleep 0.5
timeout 10 xdotool keyup s >/dev/null 2>&1
# A key typed with the dialog open goes into its field.
timeout 10 xdotool keydown k >/dev/null 2>&1
sleep 0.5
timeout 10 xdotool keyup k >/dev/null 2>&1
wait_log "textfield keypress = 75" 20 || fail "k did not reach the dialog's field"

# "ok" is the left one of the two buttons in the dialog's lower quarter.
DX=$(( (WIDTH - 200) / 2 )); DY=$(( (HEIGHT - 100) / 2 ))
timeout 10 xdotool mousemove --window "$WIN" $(( DX + 50 )) $(( DY + 85 )) >/dev/null 2>&1
sleep 0.3
timeout 10 xdotool mousedown 1 >/dev/null 2>&1
sleep 0.5
timeout 10 xdotool mouseup 1 >/dev/null 2>&1
wait_log "test dialog text = replace this texkt" 20 ||
  fail "the dialog answered '$(log_messages | sed -n 's/^test dialog text = //p')'"
press '^time = ' Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"

[ "$(log_messages | grep -cxF "textfield keypress = 83")" = 0 ] || fail "S was typed into the dialog"
# The demo's own S (the sound switch) reads the keyboard asynchronously: it saw S once the
# window system had queued it, in the frame before, when no dialog was open yet. Only the
# mute, read from the frame's message, is the dialog frame's to hold.
read -r _ time _ unmuted _ < "$WORK/stdout.txt" || fail "no state printed"
echo "time $time unmuted $unmuted"
[ "$unmuted" = 1 ] || fail "the music was muted"
echo "ok"

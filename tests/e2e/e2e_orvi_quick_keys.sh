#!/usr/bin/env bash
# Chords as `xdotool key` sends them (every key down and up back to back, within a few
# milliseconds, Ctrl let go before the letter) reach the developer GUI once each, with the
# modifiers held at their press: in the spline editor (which opens testispline as its file
# holds it) a quick Ctrl+Z undoes the point just added and a quick Ctrl+Shift+Z redoes it,
# each once; a quick Ctrl+1 shows the timeline view (the general info window), a quick
# Ctrl+2 the editor again.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/spline_editor_lib.sh"

# quick KEYS: one `xdotool key` to the focused demo window (to the window itself where
# the focus cannot be set).
quick() {
  if timeout 10 xdotool windowfocus --sync "$WIN" >/dev/null 2>&1; then
    timeout 10 xdotool key "$1" >/dev/null 2>&1 || fail "xdotool key $1 failed"
  else
    timeout 10 xdotool key --window "$WIN" "$1" >/dev/null 2>&1 || fail "xdotool key --window $1 failed"
  fi
}

start_xvfb -ardelay 2000
new_workdir with-data
start_app
press '^Orvi Velunor$' Return
wait_started
find_demo_window
pause_demo
show_editor
opened="$(log_messages | sed -n 's/^spline editor: testispline from data\/splines\/testispline.txt, \([0-9]*\) points\?$/\1/p' | head -n 1)"
[ -n "$opened" ] || fail "the editor did not say how many points testispline has"
# The counts the undo and the redo name: two points added, the second taken back and
# given back.
points() { [ "$1" = 1 ] && echo "1 point" || echo "$1 points"; }
undone="undo: spline testispline, $(points $(( opened + 1 )))"
redone="redo: spline testispline, $(points $(( opened + 2 )))"

click 600 375
wait_log_times "added point time 4800 value 0.5" 1 30 || fail "the click added no point"
click 700 210
wait_log_times "added point time 5600 value 0.2" 1 30 || fail "the second click added no point"
timeout 10 xdotool mousemove --window "$WIN" 700 500 >/dev/null 2>&1

quick ctrl+z
wait_log_times "$undone" 1 30 || fail "a quick Ctrl+Z did not undo"
quick ctrl+shift+z
wait_log_times "$redone" 1 30 || fail "a quick Ctrl+Shift+Z did not redo"
[ "$(log_messages | grep -cxF "$undone")" = 1 ] || fail "one Ctrl+Z undid more than once"

# A quick Ctrl+1 shows view 1 with its general info window; Ctrl+2 the editor again.
quick ctrl+1
wait_for info_light 2000 20 || fail "a quick Ctrl+1 did not show the timeline view"
quick ctrl+2
wait_for editor_light 12000 20 || fail "a quick Ctrl+2 did not show the spline editor"

end_run
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
expect_in_order "added point time 5600 value 0.2" "$undone" "$redone" "demo quitting.."
[ "$(log_messages | grep -cxF "$redone")" = 1 ] || fail "one Ctrl+Shift+Z redid more than once"
echo "ok"

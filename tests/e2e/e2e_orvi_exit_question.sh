#!/usr/bin/env bash
# Unsaved splines are asked about on every way out in developer mode, not only on Escape.
# A point added in the spline editor is left unsaved; Alt+F4 then asks "save unsaved
# splines?" and the run goes on with the question on screen; a second Alt+F4 ends it
# without saving (the spline's file as shipped). In a second run, with the end time of a
# scratch copy of the script at 30 s, the demo reaching its end asks the same question,
# the clock runs on past the end while it waits, and "yes" saves the spline and ends.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/spline_editor_lib.sh"

shipped="$ROOT/data/splines/testispline.txt"
# The dialog (200 × 100, centred): its white face over the editor's middle.
dialog_face() { count_near $(( DIALOG_X + 20 )) $(( DIALOG_Y + 20 )) 160 20 255 255 255 8; }

# start_editor_run: the program in a scratch directory whose script the caller may have
# changed, paused, with the spline editor shown and an unsaved point added.
start_editor_run() {
  start_app
  press '^Orvi Velunor$' Return
  wait_started
  find_demo_window
  pause_demo
  show_editor
  click 600 375
  wait_log_times "added point time 4800 value 0.5" 1 30 || fail "the click added no point"
}

# --- Alt+F4 asks; a second Alt+F4 ends without saving. ---
start_xvfb -ardelay 2000
new_workdir with-data
start_editor_run
hold_keys alt F4
wait_log_times "asking: save unsaved splines?" 1 30 || fail "Alt+F4 with an unsaved spline did not ask"
wait_for dialog_face 1000 10 || fail "the question is not on screen"
kill -0 "$APP_PID" 2>/dev/null || fail "the first Alt+F4 ended the run"
hold_keys alt F4
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC after the second Alt+F4"
expect_in_order "added point time 4800 value 0.5" "asking: save unsaved splines?" "ending without saving" \
  "demo quitting.."
cmp -s "$WORK/data/splines/testispline.txt" "$shipped" || fail "ending without saving wrote the spline"
rm -rf "$WORK"

# --- The demo's end asks; "yes" saves and ends. ---
start_xvfb -ardelay 2000
new_workdir with-data
sed -i 's/^\(\s*endtime\s*=\s*\).*/\130000/' "$WORK/data/script.txt"
grep -qE '^\s*endtime = 30000$' "$WORK/data/script.txt" || fail "could not set the end time"
start_editor_run
paused_at="$(clock)"
hold_keys space
wait_caption_time "$WIN" $(( ${paused_at:-0} + 500 )) 30
wait_log_times "asking: save unsaved splines?" 1 90 || fail "the demo's end with an unsaved spline did not ask"
# The question holds the run: the clock goes on past the end time.
wait_caption_time "$WIN" 30500 30
wait_for dialog_face 1000 10 || fail "the question is not on screen"
click $(( DIALOG_X + 50 )) $(( DIALOG_Y + 85 )) # "yes"
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC after \"yes\""
expect_in_order "added point time 4800 value 0.5" "asking: save unsaved splines?" \
  "saved spline testispline to data/splines/testispline.txt" "demo quitting.."
expect_not_in_log "ending without saving"
grep -qE '^controlpoint [0-9]+ = 4800 0.5 false -1$' "$WORK/data/splines/testispline.txt" ||
  fail "\"yes\" did not save the added point"
echo "ok"

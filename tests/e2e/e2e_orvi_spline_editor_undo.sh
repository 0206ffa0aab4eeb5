#!/usr/bin/env bash
# Undo in the running intro: a point added and saved gives the reference file; a second
# point added with a click, Ctrl+Z and a save leave the file byte for byte as it was.
# "delete spline" on an unsaved point asks first (the yes/no question shows over the
# editor) and "no" keeps the point; Escape then asks whether to save, and a second Escape
# ends the run without saving.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/spline_editor_lib.sh"

start_editor

file="$WORK/data/splines/testispline.txt"
click 600 375
wait_log_times "added point time 4800 value 0.5" 1 30 || fail "the click added no point"
click "$BUTTON_X" "$(button_y 24)" # save spline: the reference
wait_log_times "saved spline testispline to data/splines/testispline.txt" 1 30 || fail "not saved"
cp "$file" "$WORK/reference.txt"

click 700 210
wait_log_times "added point time 5600 value 0.2" 1 30 || fail "the second click added no point"
timeout 10 xdotool mousemove --window "$WIN" 700 500 >/dev/null 2>&1
hold_keys ctrl z
wait_log_times "undo: spline testispline, 140 points" 1 30 || fail "Ctrl+Z did not undo"
click "$BUTTON_X" "$(button_y 24)"
wait_log_times "saved spline testispline to data/splines/testispline.txt" 2 30 || fail "not saved again"
cmp -s "$file" "$WORK/reference.txt" || fail "add, undo and save changed the file: $(diff "$WORK/reference.txt" "$file")"

# An unsaved point: "delete spline" asks, the question is on screen, "no" keeps the point.
click 700 210
wait_log_times "added point time 5600 value 0.2" 2 30 || fail "the third click added no point"
click "$BUTTON_X" "$(button_y 27)"
wait_log_times "asking: unsaved: delete spline?" 1 30 || fail "delete spline on unsaved changes did not ask"
# The dialog (200 × 100, centred): its white face over the editor's middle.
dialog_face() { count_near $(( DIALOG_X + 20 )) $(( DIALOG_Y + 20 )) 160 20 255 255 255 8; }
wait_for dialog_face 1000 10 || fail "the question is not on screen"
click $(( DIALOG_X + 150 )) $(( DIALOG_Y + 85 )) # "no"
sleep 1
if log_messages | grep -qxF "removed every point of spline testispline"; then fail "\"no\" deleted the spline"; fi

quit_unsaved "Escape with unsaved work did not ask"
expect_in_order "added point time 4800 value 0.5" "saved spline testispline to data/splines/testispline.txt" \
  "asking: unsaved: delete spline?" "asking: save unsaved splines?" "ending without saving" "demo quitting.."
cmp -s "$file" "$WORK/reference.txt" || fail "ending without saving wrote the file"
echo "ok"

#!/usr/bin/env bash
# The spline editor starts from the spline's file: with the start-up dialog's defaults (no
# spline preview) Ctrl+2 shows testispline's 139 points from data/splines/testispline.txt.
# A point added and saved gives 140; Ctrl+Z and a save give the shipped file byte for byte.
# A file changed on disk behind unsaved work is not replaced without the yes/no question
# ("no" keeps it, "yes" writes); changed again with nothing unsaved, the editor shows it.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/spline_editor_lib.sh"

shipped="$ROOT/data/splines/testispline.txt"
grep -qxF "points = 139" "$shipped" || fail "the shipped testispline does not hold 139 points"
start_editor
file="$WORK/data/splines/testispline.txt"
wait_log_times "spline editor: testispline from data/splines/testispline.txt, 139 points" 1 30 \
  || fail "the editor did not start from the file's 139 points"

saves=0
save() { # the "save spline" button; waits for the line of save number $saves + 1
  click "$BUTTON_X" "$(button_y 24)"
  saves=$(( saves + 1 ))
  wait_log_times "saved spline testispline to data/splines/testispline.txt" "$saves" 30 || fail "save $saves did not write"
}

click 600 375
wait_log_times "added point time 4800 value 0.5" 1 30 || fail "the click added no point"
save
grep -qxF "points = 140" "$file" || fail "one point added and saved is not 140 points: $(head -n 3 "$file")"
grep -qxF "controlpoint 3 = 4800 0.5 false -1" "$file" || fail "the file lacks the added point"

timeout 10 xdotool mousemove --window "$WIN" 700 500 >/dev/null 2>&1
hold_keys ctrl z
wait_log_times "undo: spline testispline, 139 points" 1 30 || fail "Ctrl+Z did not undo the point"
save
cmp -s "$file" "$shipped" || fail "add, save, undo and save did not give the shipped file: $(diff "$shipped" "$file" | head)"
[ ! -e "$file.previous" ] || fail "a save of one point less kept a previous file"

# Unsaved work, and another program writes the file meanwhile: the save asks first.
click 700 210
wait_log_times "added point time 5600 value 0.2" 1 30 || fail "the click added no point"
other="$WORK/other.txt"
printf '%s\n' "name = testispline" "points = 2" "type = 1" "stiffness = 0" "tension = 0" "bias = 0" \
  "controlpoint 0 = 0 0 false -1" "controlpoint 1 = 1000 1 false -1" >"$other"
cp "$other" "$file.new" && mv "$file.new" "$file"
question="asking: testispline.txt changed on disk: replace it?"
click "$BUTTON_X" "$(button_y 24)"
wait_log_times "$question" 1 30 || fail "save over a file changed on disk did not ask"
dialog_face() { count_near $(( DIALOG_X + 20 )) $(( DIALOG_Y + 20 )) 160 20 255 255 255 8; }
wait_for dialog_face 1000 10 || fail "the question is not on screen"
click $(( DIALOG_X + 150 )) $(( DIALOG_Y + 85 )) # "no"
cmp -s "$file" "$other" || fail "the file changed on disk was replaced before an answer or after \"no\""
click "$BUTTON_X" "$(button_y 24)"
wait_log_times "$question" 2 30 || fail "the second save did not ask again"
cmp -s "$file" "$other" || fail "the file was replaced before the answer"
wait_for dialog_face 1000 10 || fail "the second question is not on screen"
click $(( DIALOG_X + 50 )) $(( DIALOG_Y + 85 )) # "yes"
saves=$(( saves + 1 ))
wait_log_times "saved spline testispline to data/splines/testispline.txt" "$saves" 30 || fail "\"yes\" did not save"
grep -qxF "points = 140" "$file" || fail "\"yes\" did not write the editor's 140 points: $(head -n 3 "$file")"

# Nothing unsaved: a file changed on disk is shown.
cp "$other" "$file.new" && mv "$file.new" "$file"
wait_log_times "spline testispline changed on disk: read data/splines/testispline.txt, 2 points" 1 30 \
  || fail "the editor did not show the file changed on disk"

end_run
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
expect_in_order "starting demo now!" "spline editor: testispline from data/splines/testispline.txt, 139 points" \
  "added point time 4800 value 0.5" "undo: spline testispline, 139 points" "$question" \
  "spline testispline changed on disk: read data/splines/testispline.txt, 2 points" "demo quitting.."
cmp -s "$file" "$other" || fail "ending the run wrote the file"
echo "ok"

#!/usr/bin/env bash
# The spline editor in the running intro, driven as a person does (keys and buttons held
# half a second, the mouse at window coordinates): Tab and Ctrl+2 show it; a click in the
# curve area adds a point with the time and value under the mouse; "new spline" with a
# typed name, a point and "save spline" write data/splines/NAME.txt; two reloads and a
# save leave the file as it was; after Escape in the name field and A over the curve, a
# click on the point and a save leave it as it was too; an emptied name is refused with
# the error dialog and writes nothing.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/spline_editor_lib.sh"

start_editor

# Time 0 lies at x 0 and 8 ms per pixel; value 0 at the editor's top (y 100), 1 at its
# bottom (y 650).
click 600 375
wait_log_times "added point time 4800 value 0.5" 1 30 || fail "the click added no point"

# "new spline" on the unsaved point asks first ("yes" where the dialogs' left button is);
# then the dialog shows "splinename"; type over it and press "ok".
click "$BUTTON_X" "$(button_y 23)"
wait_log_times "asking: unsaved: new spline?" 1 30 || fail "new spline on an unsaved point did not ask"
click $(( DIALOG_X + 50 )) $(( DIALOG_Y + 85 ))
for _ in $(seq 11); do hold_keys BackSpace; done
for k in w a v e; do hold_keys "$k"; done
click $(( DIALOG_X + 50 )) $(( DIALOG_Y + 85 ))
wait_log_times "new spline wave" 1 30 || fail "no new spline"
click 600 375
wait_log_times "added point time 4800 value 0.5" 2 30 || fail "the click added no point to the new spline"

click "$BUTTON_X" "$(button_y 24)" # save spline
wait_log_times "saved spline wave to data/splines/wave.txt" 1 30 || fail "not saved"
file="$WORK/data/splines/wave.txt"
[ -f "$file" ] || fail "no $file"
grep -qxF "name = wave" "$file" || fail "the file does not name the spline: $(cat "$file")"
grep -qxF "points = 1" "$file" || fail "the file does not hold one point: $(cat "$file")"
grep -qxF "controlpoint 0 = 4800 0.5 false -1" "$file" || fail "the file lacks the point: $(cat "$file")"
cp "$file" "$WORK/first.txt"

click "$BUTTON_X" "$(button_y 26)" # reload spline
click "$BUTTON_X" "$(button_y 26)"
wait_log_times "reloaded spline wave from data/splines/wave.txt, 1 point" 2 30 || fail "two reloads did not each give 1 point"
click "$BUTTON_X" "$(button_y 24)"
wait_log_times "saved spline wave to data/splines/wave.txt" 2 30 || fail "not saved again"
cmp -s "$file" "$WORK/first.txt" || fail "reload and save changed the file: $(cat "$file")"

# Escape ends the name field's editing (and not the run); A over the curve then switches
# to "edit points" instead of renaming; a click three pixels off the point (at 600, 375)
# picks it and moves nothing: saved again, the file is byte for byte the same.
click $(( WIDTH / 2 + 10 )) 127
hold_keys Escape
timeout 10 xdotool mousemove --window "$WIN" 700 500 >/dev/null 2>&1
sleep 0.3
hold_keys a
click 603 378
click "$BUTTON_X" "$(button_y 24)"
wait_log_times "saved spline wave to data/splines/wave.txt" 3 30 || fail "not saved a third time: $(ls "$WORK/data/splines")"
cmp -s "$file" "$WORK/first.txt" || fail "a click on the point changed the file: $(cat "$file")"
names="$(ls -A "$WORK/data/splines" | sort | tr '\n' ' ')"
[ "$names" = "testispline.txt wave.txt " ] || fail "files under another name: $names"

# Empty the name field (click it, move to the end, erase, Enter) and save: refused.
before="$(ls -A "$WORK/data/splines" | sort | tr '\n' ' ')"
click $(( WIDTH / 2 + 60 )) 127
hold_keys Right
for _ in $(seq 6); do hold_keys BackSpace; done
hold_keys Return
click "$BUTTON_X" "$(button_y 24)"
wait_log_times "GUI error: cannot save spline: \"\" cannot be a file name" 1 30 || fail "an empty name was not refused"
click $(( DIALOG_X + 100 )) $(( DIALOG_Y + 85 )) # the error dialog's "ok"
after="$(ls -A "$WORK/data/splines" | sort | tr '\n' ' ')"
[ "$before" = "$after" ] || fail "a refused save wrote files: before '$before', after '$after'"
[ ! -e "$WORK/data/.txt" ] || fail "a refused save wrote outside data/splines/"

end_run
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
expect_in_order "starting demo now!" "added point time 4800 value 0.5" "new spline wave" \
  "saved spline wave to data/splines/wave.txt" "demo quitting.."
echo "ok"

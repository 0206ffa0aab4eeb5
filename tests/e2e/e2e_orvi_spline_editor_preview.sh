#!/usr/bin/env bash
# The spline editor drives the preview's glow: with "Spline preview" ticked the editor
# takes over "testispline"; its points are deleted, one point of value 0.02 is added, and
# dragging that point to value 0.91 makes the next frames of the paused title card
# brighter than before.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/spline_editor_lib.sh"

# frame_mean: the mean of the band across the frame's middle where the title sits.
frame_mean() {
  field "$("$GRAB" --region $(( X + WIDTH / 8 )) $(( Y + HEIGHT * 2 / 5 )) $(( WIDTH * 3 / 4 )) $(( HEIGHT / 5 )))" mean
}

start_xvfb -ardelay 2000
new_workdir with-data
# J jumps to the middle of the title card; the plasma never fades in, so the paused frame
# is the title alone.
sed -i 's/^\(\s*jumptime\s*=\s*\).*/\14500/' "$WORK/data/script.txt"
sed -i '/^event backgroundfadeinstart/,/}/s/^\(\s*time\s*=\s*\).*/\1200000/' "$WORK/data/script.txt"
start_app
tick_spline_preview "$GRAB"
press '^Orvi Velunor$' Return
wait_started
find_demo_window
pause_demo
for attempt in 1 2 3; do
  hold_keys j
  for _ in $(seq 15); do [ "$(clock)" = 4500 ] && break 2; sleep 1; done
done
[ "$(clock)" = 4500 ] || fail "the demo did not stand at 4500 ms (clock $(clock))"

show_editor
click "$BUTTON_X" "$(button_y 27)" # delete spline
wait_log_times "removed every point of spline testispline" 1 30 || fail "delete spline did nothing"
click 600 111
wait_log_times "added point time 4800 value 0.02" 1 30 || fail "the click added no point"

# The frame without the overlay: Tab hides it, and the editor keeps its view.
hold_keys Tab
wait_for editor_light 1 1 >/dev/null
for _ in $(seq 40); do [ "$(editor_light)" -lt 2000 ] && break; sleep 0.25; done
sleep 2
dim="$(frame_mean)"

hold_keys Tab
wait_for editor_light 12000 30 || fail "Tab did not bring the editor back"
timeout 10 xdotool mousemove --window "$WIN" 600 300 >/dev/null 2>&1
hold_keys a # "edit points"
drag 600 111 600 600
hold_keys Tab
bright=""
for _ in $(seq 60); do
  bright="$(frame_mean)"
  awk -v a="$bright" -v b="$dim" 'BEGIN { exit !(a > b * 1.04 + 1) }' && break
  sleep 0.5
done
echo "title band mean with value 0.02: $dim; after the drag to 0.91: $bright"
awk -v a="$bright" -v b="$dim" 'BEGIN { exit !(a > b * 1.04 + 1) }' \
  || { "$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --png "${TMPDIR:-/tmp}/e2e_spline_editor_preview.png" >/dev/null
       fail "the glow did not brighten after the drag ($bright against $dim)"; }

# The drag left the spline unsaved: Escape asks first, a second Escape ends the run.
quit_unsaved "Escape with an unsaved spline did not ask"
expect_in_order "loadspline file data/splines/testispline.txt" "starting demo now!" \
  "removed every point of spline testispline" "added point time 4800 value 0.02" \
  "asking: save unsaved splines?" "ending without saving" "demo quitting.."
for pattern in "cannot find spline" "OpenGL error! "; do
  if log_messages | grep -qF -- "$pattern"; then fail "log has a line with '$pattern'"; fi
done
echo "ok"

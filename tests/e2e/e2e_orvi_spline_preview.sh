#!/usr/bin/env bash
# The spline preview reached from the dialog: Alt+P ticks "Spline preview", the demo is
# paused and jumped to the title card, and the frame around the title is brighter than
# the same moment of a run without the preview; the log names no missing
# post-processing program and no missing spline.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
need_tool GRAB grab_screen

# key_hold WINDOW_NAME_REGEX KEYS: focus the window and hold the keys for a moment, as a
# person presses them.
key_hold() {
  local id
  id="$(find_window 30 --name "$1")"
  [ -n "$id" ] || fail "no window '$1' for $2"
  if timeout 10 xdotool windowfocus --sync "$id" >/dev/null 2>&1; then
    timeout 10 xdotool keydown "$2" >/dev/null 2>&1
    sleep 0.5
    timeout 10 xdotool keyup "$2" >/dev/null 2>&1
  else
    # Where the focus cannot be set, the keys go to the window itself.
    timeout 10 xdotool keydown --window "$id" "$2" >/dev/null 2>&1
    sleep 0.5
    timeout 10 xdotool keyup --window "$id" "$2" >/dev/null 2>&1
  fi
}
# standing SECONDS [TIME]: waits until the caption's clock stands still (at TIME when given).
standing() {
  local deadline=$(( SECONDS + $1 )) a b
  while [ "$SECONDS" -le "$deadline" ]; do
    a="$(clock)"; sleep 1; b="$(clock)"
    if [ -n "$a" ] && [ "$a" = "$b" ] && { [ -z "${2:-}" ] || [ "$a" = "$2" ]; }; then return 0; fi
  done
  return 1
}

# run_at_title with|without: one run paused on the title card (4500 ms); GRABBED holds
# the figures of the band across the frame's middle where the title sits.
run_at_title() {
  new_workdir with-data
  # In this copy of the script J jumps to the middle of the title card, and the plasma
  # never fades in: while paused it would stand wherever the pause caught it, which
  # differs from run to run, and the title is then all there is to see.
  sed -i 's/^\(\s*jumptime\s*=\s*\).*/\14500/' "$WORK/data/script.txt"
  sed -i '/^event backgroundfadeinstart/,/}/s/^\(\s*time\s*=\s*\).*/\1200000/' "$WORK/data/script.txt"
  start_app
  find_window 30 --name '^Orvi Velunor$' >/dev/null || fail "no dialog"
  if [ "$1" = with ]; then tick_spline_preview "$GRAB"; fi
  press '^Orvi Velunor$' Return
  wait_started
  # Pause (Space), then jump (J). The loop takes one window message per frame and a
  # software-rendered frame can take a third of a second, so a key shows its effect only
  # after a while: each key is sent again only when that wait has passed in vain.
  local now="" attempt
  for attempt in 1 2 3; do
    key_hold '^time = ' space
    standing 15 && break
  done
  standing 1 || fail "Space did not pause the demo"
  for attempt in 1 2 3; do
    key_hold '^time = ' j
    standing 15 4500 && break
  done
  now="$(clock)"; now="${now:-none}"
  [ "$now" = 4500 ] || fail "the demo did not stand at 4500 ms (clock $now)"
  sleep 2 # a few frames at that moment

  local geometry
  geometry="$(timeout 10 xdotool search --onlyvisible --name '^time = ' getwindowgeometry --shell 2>/dev/null | head -n 5)"
  eval "$geometry"
  [ -n "${WIDTH:-}" ] || fail "no window found"
  GRABBED="$("$GRAB" --region $(( X + WIDTH / 8 )) $(( Y + HEIGHT * 2 / 5 )) $(( WIDTH * 3 / 4 )) $(( HEIGHT / 5 )) \
             --png "${TMPDIR:-/tmp}/e2e_orvi_spline_preview_$1.png")" || fail "grab failed"
  press '^time = ' Escape
  wait_app 60
  [ "$RC" = 0 ] || fail "exit code $RC"
  expect_in_order "starting demo now!" "demo stopped!" "demo quitting.."
  for pattern in "Cannot find shader postprocess_" "cannot find spline" "OpenGL error! " \
                 "trying to unbind a shader when none are bound!" "bindTextureFBO"; do
    if log_messages | grep -qF -- "$pattern"; then fail "log has a line with '$pattern'"; fi
  done
  if [ "$1" = with ]; then
    expect_in_order "loadspline file data/splines/testispline.txt"
  else
    expect_not_in_log "loadspline file data/splines/testispline.txt"
  fi
  rm -rf "$WORK"; WORK=""
}


# Keys are held half a second; the server's own autorepeat (from 500 ms here) would turn
# that into a second press of the toggles.
start_xvfb -ardelay 2000
run_at_title with
with="$GRABBED"
run_at_title without
without="$GRABBED"
echo "with the preview: $with"; echo "without: $without"
# The glow spreads the title's light (mostly its red) around it; the rest of the two
# frames is the same.
awk -v a="$(field "$with" mean)" -v b="$(field "$without" mean)" 'BEGIN { exit !(a > b * 1.04 + 1) }' \
  || fail "the title is not brighter with the preview (red $(field "$with" mean) against $(field "$without" mean))"
echo "ok"

#!/usr/bin/env bash
# The poetry disk with its real data, heard through SDL's disk audio driver: the dialog
# is answered and the title shows while the first song plays; '1' opens a poem, a
# letter held down asks for its song once (and the output holds sound), 'z' is clamped
# to the last song, 'c' shows the credits and Escape twice ends the program with 0.
# A second run presses F1 on the title screen; a third unchecks Sound and hears silence.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/../lib.sh"
need_tool GRAB grab_screen

WINDOW=""

# hold KEY: the key goes down, stays down half a second and comes up, as a person types;
# to the focused window, or straight to the window where its focus could not be set.
FOCUSED=""
hold() {
  if [ -n "$FOCUSED" ]; then
    timeout 10 xdotool keydown "$1" >/dev/null 2>&1
    sleep 0.5
    timeout 10 xdotool keyup "$1" >/dev/null 2>&1
  else
    timeout 10 xdotool keydown --window "$WINDOW" "$1" >/dev/null 2>&1
    sleep 0.5
    timeout 10 xdotool keyup --window "$WINDOW" "$1" >/dev/null 2>&1
  fi
}

# click X Y (window-relative, on window $1's id in $2 $3): mouse down, a pause, up.
click_in() {
  timeout 10 xdotool mousemove --window "$1" "$2" "$3" >/dev/null 2>&1
  timeout 10 xdotool mousedown 1 >/dev/null 2>&1
  sleep 0.3
  timeout 10 xdotool mouseup 1 >/dev/null 2>&1
}

# wait_log LINE [SECONDS]: waits for the exact message in the log.
wait_log() {
  local limit=$(( ${2:-60} * 10 )) i
  for i in $(seq "$limit"); do
    log_messages 2>/dev/null | grep -qxF -- "$1" && return 0
    [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null && fail "the program ended while waiting for '$1'"
    sleep 0.1
  done
  fail "no '$1' within ${2:-60} s"
}

count_log() { log_messages | grep -cxF -- "$1"; }

# answer_dialog [silent]: confirms the "Sollemar" dialog (with Sound unchecked when asked),
# then finds the program's window and gives it the focus.
answer_dialog() {
  local dialog
  dialog="$(find_window 60 --name '^Sollemar$')"
  [ -n "$dialog" ] || fail "no dialog captioned Sollemar"
  if [ "${1:-}" = silent ]; then
    click_in "$dialog" 31 256   # the Sound box
    click_in "$dialog" 45 321   # "+"
  else
    timeout 10 xdotool windowfocus --sync "$dialog" key Return >/dev/null 2>&1 \
      || timeout 10 xdotool key --window "$dialog" Return >/dev/null 2>&1
  fi
  wait_log "FMOD init successful"
  WINDOW="$(find_window 60 --classname 'DemoGL|poemdisk')"
  [ -n "$WINDOW" ] || WINDOW="$(find_window 60 --name '^time = ')"
  [ -n "$WINDOW" ] || fail "no poetry disk window"
  FOCUSED=""
  timeout 10 xdotool windowfocus --sync "$WINDOW" >/dev/null 2>&1 && FOCUSED=1
}

# white_in X Y W H: how many nearly white pixels the window shows in that rectangle.
white_in() {
  local geometry X Y
  geometry="$(timeout 10 xdotool getwindowgeometry --shell "$WINDOW" 2>/dev/null)"
  eval "$geometry"
  "$GRAB" --region $(( X + $1 )) $(( Y + $2 )) "$3" "$4" --near 255 255 255 60 | awk '{for (i = 1; i < NF; i++) if ($i == "near") print $(i + 1)}'
}

# peak FILE: the largest magnitude among the float samples of the disk driver's output.
peak() {
  od -An -tf4 -v -w16 "$1" | awk '{for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v }} END { printf "%g\n", m + 0 }'
}

# start_run [silent]: a fresh working directory whose sound output goes to heard.raw, the
# program started in it and its dialog answered (see answer_dialog); returns once the
# first song has been asked for.
start_run() {
  new_workdir with-data
  export SDL_DISKAUDIOFILE="$WORK/heard.raw"
  start_app
  answer_dialog "$@"
  wait_log "requesting song Amber Pier with filename amber_pier.ogg"
}

# escape_out TRIES [RUN]: Escape until the program has ended (TRIES presses at the most);
# it must end with exit code 0 (RUN names the run in the failure).
escape_out() {
  local i
  for i in $(seq "$1"); do
    hold Escape
    kill -0 "$APP_PID" 2>/dev/null || break
    sleep 0.5
  done
  wait_app 30
  [ "$RC" = 0 ] || fail "${2:+$2: }exit code $RC"
}

# A key held down long enough makes the X server repeat it, and each repeat is a new
# key-down message (a new press, as on Windows). A person's half-second hold stays under
# the usual repeat delay; on a loaded machine the sleep can overrun it, so the delay here
# is set well above the holds of this test.
start_xvfb -ardelay 3000
export SDL_AUDIODRIVER=disk

# ---- the main run
start_run
# The title, drawn twice the font's size at (150, 200) and (150, 240).
for i in $(seq 100); do
  [ "$(white_in 150 200 300 90)" -gt 200 ] && break
  sleep 0.1
done
[ "$(white_in 150 200 300 90)" -gt 200 ] || fail "no title on the screen"

# The list follows the title after three seconds; '1' acts once it shows.
for i in $(seq 60); do
  hold 1
  log_messages | grep -qxF "switching to poem Harbour Lights" && break
done
wait_log "switching to poem Harbour Lights" 5

# A letter held for half a second asks for its song once.
hold b
wait_log "requesting song Brass Wheels with filename brass_wheels.ogg"
hold z
wait_log "requesting song Cedar Smoke with filename cedar_smoke.ogg"
expect_in_order "requesting song Brass Wheels with filename brass_wheels.ogg" \
  "trying to request a song with invalid index 25" "requesting song Cedar Smoke with filename cedar_smoke.ogg"
[ "$(count_log "requesting song Brass Wheels with filename brass_wheels.ogg")" = 1 ] \
  || fail "one press of b asked for its song more than once"

# Escape leaves the poem; 'c' on the list opens the credits (their last line at y 320,
# below every line of the list).
hold Escape
for i in $(seq 30); do
  hold c
  [ "$(white_in 150 318 500 30)" -gt 100 ] && break
done
[ "$(white_in 150 318 500 30)" -gt 100 ] || fail "no credits on the screen"
# Escape goes back to the list, where Escape ends the program.
escape_out 30
level="$(peak "$WORK/heard.raw")"
awk -v p="$level" 'BEGIN { exit !(p > 0.05) }' || fail "the output is silent (peak $level)"
expect_not_in_log "Cannot load sound stream data/audio/"
# Only the font page is decoded and uploaded, none of the intro's pictures.
log_messages | grep -q "^uploaded 1 textures," || fail "more than the font page was uploaded"
for pattern in "Cannot load sound stream" "Could not open file" "Jukebox init error" "!! parse error" \
               "cannot open font description" "loading image " "OpenGL error! "; do
  if log_messages | grep -qF -- "$pattern"; then fail "log has a line with '$pattern'"; fi
done
echo "heard: peak $level"
rm -rf "$WORK"

# ---- F1 on the title screen reloads the script: the songs are added once more
start_run
hold F1
wait_log "adding song Amber Pier to index 3"
escape_out 40 "F1 run"
rm -rf "$WORK"

# ---- Sound unchecked: the songs run silently
start_run silent
# Let the output run for a while (the file grows with what is played).
for i in $(seq 100); do
  [ "$(stat -c %s "$WORK/heard.raw" 2>/dev/null || echo 0)" -gt 400000 ] && break
  sleep 0.1
done
[ "$(stat -c %s "$WORK/heard.raw" 2>/dev/null || echo 0)" -gt 400000 ] || fail "silent run: no output"
escape_out 40 "silent run"
level="$(peak "$WORK/heard.raw")"
[ "$level" = 0 ] || fail "Sound unchecked, yet the output holds sound (peak $level)"
echo "ok"

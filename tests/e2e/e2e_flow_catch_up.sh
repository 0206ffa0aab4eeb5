#!/usr/bin/env bash
# A long catch-up says so, and the picture after it belongs to its time: the flow scene
# (each 10 ms step a feedback pass over its picture) paused early and moved 15 s on by
# the sync editor steps through all of it; meanwhile the caption says "time = T
# catching up..." with the time it goes to and no other, then the usual caption at that
# time comes back, the log names the steps and the picture is another than before. Moved
# back to a time a first run played to and paused at, the picture is that run's, pixel
# for pixel, both from a copy kept on the way and stepped on from before it.
#
# The editor's rows are whole milliseconds here: the script copy's sync grid is 7500 BPM
# at 8 rows a beat.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
BIN="$(dirname "$ORVI")"
GRAB="$BIN/grab_screen"
EDITOR="$BIN/fake_sync_editor"
[ -x "$GRAB" ] || fail "grab_screen not built next to orvi"
[ -x "$EDITOR" ] || fail "fake_sync_editor not built next to orvi"
export SDL_AUDIODRIVER=dummy

EDITOR_PID=""
stop_editor() {
  exec 3>&- 2>/dev/null
  [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null
  [ -n "$EDITOR_PID" ] && wait "$EDITOR_PID" 2>/dev/null
  EDITOR_PID=""
}
trap 'stop_editor; cleanup' EXIT

start_xvfb
new_workdir with-data
script="$WORK/data/script.txt"
sed -i 's/^\torvi 0 90000 1$/\tflow 0 90000 1/' "$script"
grep -q $'^\tflow 0 90000 1$' "$script" || fail "could not place flow in the script"

EVENTS="$WORK/editor_events.txt"
FIFO="$WORK/editor_commands"
mkfifo "$FIFO"
: >"$EVENTS"
"$EDITOR" 0 "$FIFO" "$EVENTS" &
EDITOR_PID=$!
exec 3<>"$FIFO"
editor() { printf '%s\n' "$*" >&3; }
for i in $(seq 100); do grep -qE '^listening [0-9]+$' "$EVENTS" && break; sleep 0.1; done
PORT="$(sed -nE 's/^listening ([0-9]+)$/\1/p' "$EVENTS" | head -n 1)"
[ -n "$PORT" ] || fail "the editor did not listen"
sed -i -E "s/^\tdevelopermode = true$/\tdevelopermode = true\n\tsynceditor = 127.0.0.1:$PORT\n\tsyncbpm = 7500/" "$script"
grep -q "synceditor = 127.0.0.1:$PORT" "$script" || fail "could not name the editor in the script"

win=""
# run_demo: starts the program on the current script and waits for the editor's link.
run_demo() {
  rm -f "$WORK/log.txt"
  local lines
  lines="$(wc -l <"$EVENTS")"
  start_app
  press '^Orvi Velunor$' Return
  wait_started
  win="$(demo_window)" || exit 1
  for i in $(seq 600); do
    tail -n +"$(( lines + 1 ))" "$EVENTS" | grep -qE '^track [0-9]+ orvi:scrollerspeed$' && return 0
    sleep 0.1
  done
  fail "the demo did not connect to the editor"
}
end_demo() {
  hold_key "$win" Escape
  wait_app 60
  [ "$RC" = 0 ] || fail "exit code $RC"
}
# still_time: waits until the caption's time stands still and prints it.
still_time() {
  local i a b
  for i in $(seq 100); do
    a="$(caption_time "$win")"; sleep 0.3; b="$(caption_time "$win")"
    if [ -n "$a" ] && [ "$a" = "$b" ]; then echo "$a"; return 0; fi
  done
  fail "the caption's time never stood still (last: $a, $b)"
}
# seek MS: the editor's row MS; waits until the caption shows it with the catch-up done
# (while a catch-up runs, the caption says "time = MS catching up..." over the last frame).
seek() {
  local c
  editor row "$1"
  for i in $(seq 1200); do
    c="$(timeout 5 xdotool getwindowname "$win" 2>/dev/null)"
    [[ "$c" == "time = $1 "* && "$c" != *"catching up"* ]] && return 0
    sleep 0.1
  done
  fail "row $1 did not move the caption to $1 (it shows '$c')"
}
# frame FILE: the window's picture as a PNG once two grabs a moment apart are the same.
frame() {
  local X Y WIDTH HEIGHT i
  eval "$(timeout 10 xdotool getwindowgeometry --shell "$win" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  [ -n "${WIDTH:-}" ] || fail "no window geometry"
  "$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --png "${1%.png}_prev.png" >/dev/null || fail "grab failed"
  for i in $(seq 120); do
    sleep 0.4
    "$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --png "$1" >/dev/null || fail "grab failed"
    cmp -s "$1" "${1%.png}_prev.png" && { rm -f "${1%.png}_prev.png"; return 0; }
    mv "$1" "${1%.png}_prev.png"
  done
  fail "the paused picture never settled"
}
# same FILE_A FILE_B WHAT: the two pictures are the same, pixel for pixel.
same() {
  cmp -s "$1" "$2" && return 0
  cp "$1" "$2" "${TMPDIR:-/tmp}/" 2>/dev/null
  fail "$3: the pictures differ (kept as ${TMPDIR:-/tmp}/$(basename "$1") and $(basename "$2"))"
}
caption() { timeout 5 xdotool getwindowname "$win" 2>/dev/null; }

echo "$(date +%T) the reference run"
run_demo
wait_caption_time "$win" 2500 120
editor pause 1
T="$(still_time)"
echo "paused at $T"
frame "$WORK/played.png"
end_demo

echo "$(date +%T) the run that catches up"
run_demo
wait_caption_time "$win" 500 120
editor pause 1
A="$(still_time)"
[ "$A" -lt "$T" ] || fail "the second run paused at $A, not before $T"
frame "$WORK/before.png"
far=$(( A + 15000 ))
editor row "$far"
# Every caption until the catch-up is over: "catching up" with the far time only.
seen=""
for i in $(seq 3000); do
  c="$(caption)"
  case "$c" in
    "time = $far catching up...") seen=1 ;;
    "time = $far "*) [ -n "$seen" ] && break ;;
    "time = "*" catching up...") fail "the caption says '$c' on the way to $far" ;;
  esac
  sleep 0.1
done
[ -n "$seen" ] || fail "the caption never said 'time = $far catching up...' (last: '$c')"
[ "$(caption_time "$win")" = "$far" ] || fail "after the catch-up the caption shows '$(caption)'"
line="$(log_messages | grep -E "^caught up to $far ms: [0-9]+ steps, [0-9]+ copies restored in [0-9]+ ms$" | tail -n 1)"
[ -n "$line" ] || fail "the log names no catch-up to $far"
steps="$(sed -E 's/^caught up to [0-9]+ ms: ([0-9]+) steps.*/\1/' <<<"$line")"
# Most of the 15 s stepped in one go (the paused clock may have stood a little later
# than the caption said), never more than the whole span.
[ "$steps" -ge 1000 ] && [ "$steps" -le $(( (far - A) / 10 + 1 )) ] ||
  fail "the catch-up from $A to $far ran $steps steps: $line"
echo "$line"
sleep 1
[ "$(caption)" != "time = $far catching up..." ] || fail "the caption still says it catches up"

frame "$WORK/after.png"
cmp -s "$WORK/before.png" "$WORK/after.png" && fail "the picture did not change with the catch-up"

# Back to the reference's time, from a copy kept on the way: the reference's picture; and
# from the time paused at, straight through: the same.
seek "$T"
frame "$WORK/back.png"
same "$WORK/played.png" "$WORK/back.png" "moved to $far and back to $T"
seek "$A"
seek "$T"
frame "$WORK/again.png"
same "$WORK/played.png" "$WORK/again.png" "moved back to $A and on to $T"
end_demo
stop_editor
echo "ok"

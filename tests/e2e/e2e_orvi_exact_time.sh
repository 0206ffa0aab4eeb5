#!/usr/bin/env bash
# The intro's frame belongs to its time alone, read back from the screen pixel for pixel:
# a run that plays to a time T and pauses there shows the very picture of a run paused
# elsewhere and moved to T by the sync editor (from before T, from after it, from both
# sides once more); a script saved with another shadow offset while paused at T shows the
# picture of a fresh run with that script at T, photographs and hearts in place; a script
# saved with the `{` of `namespace orvi` missing keeps every value and the picture stays
# the one before the save.
#
# The editor's rows are whole milliseconds here: the script copy's sync grid is 7500 BPM
# at 8 rows a beat. The photographs and the hearts
# start in the first two seconds, so every run reaches them soon.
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
sed -i -E '/^event photostart$/,/^}$/ s/^\ttime = [0-9]+/\ttime = 1000/' "$script"
sed -i -E '/^event particlestart$/,/^}$/ s/^\ttime = [0-9]+/\ttime = 1500/' "$script"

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
cp "$script" "$WORK/script_first.txt"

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

# The reference: played to T and paused there.
echo "$(date +%T) the reference run"
run_demo
wait_caption_time "$win" 4000 120
editor pause 1
T="$(still_time)"
echo "paused at $T"
frame "$WORK/played.png"
end_demo

# Paused elsewhere and moved to T: from before it, from after it, and back and forth.
echo "$(date +%T) the run that seeks"
run_demo
wait_caption_time "$win" 2000 120
editor pause 1
A="$(still_time)"
[ "$A" -lt "$T" ] || fail "the second run paused at $A, not before $T"
for path in "$T" "$(( T + 2345 )) $T" "$(( T - 1777 )) $T" "0 $(( T + 20 )) $(( T - 3 )) $T"; do
  for ms in $path; do seek "$ms"; done
  frame "$WORK/seek.png"
  same "$WORK/played.png" "$WORK/seek.png" "paused at $A, moved through $path"
done

# A save with another shadow offset: the scenes start again with it and come back to T.
echo "$(date +%T) a save with a new shadow offset"
sed -i -E 's/^\tvector3 shadowoffs = .*/\tvector3 shadowoffs = 0.45 -0.3 0/' "$script"
grep -q $'^\tvector3 shadowoffs = 0.45 -0.3 0$' "$script" || fail "could not change shadowoffs"
cp "$script" "$WORK/script_new_offset.txt"
for i in $(seq 300); do grep -qxF "file saved, reloading data/script.txt" <<<"$(log_messages)" && break; sleep 0.1; done
grep -qxF "file saved, reloading data/script.txt" <<<"$(log_messages)" || fail "the save was not reloaded"
[ "$(caption_time "$win")" = "$T" ] || fail "the reload moved the paused clock to $(caption_time "$win")"
frame "$WORK/reloaded.png"
cmp -s "$WORK/played.png" "$WORK/reloaded.png" && fail "the new shadow offset changed nothing on the screen"

# The `{` of namespace orvi missing: the values stay, so does the picture.
echo "$(date +%T) a save with a broken namespace"
awk '/^namespace orvi$/ { print; getline; if ($0 == "{") next } { print }' "$WORK/script_new_offset.txt" >"$WORK/broken.txt"
cmp -s "$WORK/broken.txt" "$WORK/script_new_offset.txt" && fail "could not take the { away"
saves="$(grep -cxF "file saved, reloading data/script.txt" <<<"$(log_messages)")"
cp "$WORK/broken.txt" "$script"
for i in $(seq 300); do
  [ "$(grep -cxF "file saved, reloading data/script.txt" <<<"$(log_messages)")" -gt "$saves" ] && break
  sleep 0.1
done
[ "$(grep -cxF "file saved, reloading data/script.txt" <<<"$(log_messages)")" -gt "$saves" ] || fail "the broken save was not reloaded"
grep -qE "^script reload: [0-9]+ values? the broken script lacks keep their last values$" <<<"$(log_messages)" ||
  fail "the reload did not keep the last values"
frame "$WORK/broken.png"
same "$WORK/reloaded.png" "$WORK/broken.png" "the script without the { of namespace orvi"
end_demo

# A fresh run with the new shadow offset, moved to T.
echo "$(date +%T) a fresh run with the new shadow offset"
cp "$WORK/script_new_offset.txt" "$script"
run_demo
wait_caption_time "$win" 1000 120
editor pause 1
still_time >/dev/null
seek "$T"
frame "$WORK/fresh.png"
same "$WORK/reloaded.png" "$WORK/fresh.png" "the reload with the new shadow offset against a fresh run"
end_demo
stop_editor
echo "ok"

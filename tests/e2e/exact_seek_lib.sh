# The stand-in sync editor as an exact clock for end-to-end tests: sourced after lib.sh
# by a test that sets ORVI; the editor's rows are whole milliseconds once
# start_exact_editor has named it in the script copy (7500 BPM at 8 rows a beat).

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

# start_exact_editor SCRIPT: starts the stand-in editor listening and names it, with the
# millisecond sync grid, in the script copy's democonfig block.
start_exact_editor() {
  script="$1"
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
}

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
# pause_here: pauses the playing demo as a person does, with Space, and sets PAUSED to
# the time it stopped at. The demo tells the editor of its pause and then of the row of
# that frame (its clock moved in it), so the time comes from what the editor heard, and
# the plain caption names it once that frame's picture is on the screen: never from how
# long the caption stood still, since on a loaded machine a feedback scene's frame, and
# its "catching up" caption, can stand longer than any such wait.
PAUSED=""
pause_here() {
  local from i
  from="$(wc -l <"$EVENTS")"
  hold_key "$win" space
  PAUSED=""
  for i in $(seq 600); do
    PAUSED="$(tail -n +"$(( from + 1 ))" "$EVENTS" | sed -n '/^pause 1$/,$p' | sed -nE 's/^row ([0-9]+)$/\1/p' | head -n 1)"
    [ -n "$PAUSED" ] && break
    sleep 0.1
  done
  [ -n "$PAUSED" ] || fail "Space did not pause the demo (the editor heard: $(tail -n +"$(( from + 1 ))" "$EVENTS" | tr '\n' ' '))"
  # The frame that paused may still be catching up to its time ("time = T catching
  # up..." over the last picture): the plain caption comes with the picture of T.
  local c=""
  for i in $(seq 1200); do
    c="$(caption)"
    [[ "$c" == "time = $PAUSED "* && "$c" != *"catching up"* ]] && return 0
    sleep 0.1
  done
  fail "paused at $PAUSED, the caption shows '$c'"
}
# seek MS: the editor's row MS; waits until the caption shows it with the catch-up done
# (while a catch-up runs, the caption says "time = MS catching up..." over the last frame;
# the plain caption comes once the picture of MS is on the screen).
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
# The pictures are kept in a folder of this run's own: runs side by side would otherwise
# overwrite each other's.
same() {
  cmp -s "$1" "$2" && return 0
  local keep
  keep="$(mktemp -d "${TMPDIR:-/tmp}/$(basename "$0" .sh)_XXXXXX")" && cp "$1" "$2" "$keep/" 2>/dev/null
  fail "$3: the pictures differ (kept as $keep/$(basename "$1") and $(basename "$2"))"
}
caption() { timeout 5 xdotool getwindowname "$win" 2>/dev/null; }

# Helpers of the sync editor's end-to-end tests, sourced after lib.sh: the stand-in editor
# (fake_sync_editor, a TCP server speaking the editor's side of the protocol) with its
# command FIFO and its events file, the script naming it, and waits on the editor's events,
# the log and the caption.

BIN="$(dirname "$ORVI")"
EDITOR="$BIN/fake_sync_editor"
[ -x "$EDITOR" ] || fail "fake_sync_editor not built next to orvi"
export SDL_AUDIODRIVER=dummy

EDITOR_PID=""
EVENTS=""
PORT=""
stop_editor() {
  [ -n "$EDITOR_PID" ] && kill "$EDITOR_PID" 2>/dev/null
  [ -n "$EDITOR_PID" ] && wait "$EDITOR_PID" 2>/dev/null
  EDITOR_PID=""
}
trap 'stop_editor; cleanup' EXIT

# start_editor: the stand-in editor, listening on a free port of the loopback (PORT); its
# events go to $WORK/editor_events.txt (EVENTS), `editor` sends it a command line.
start_editor() {
  EVENTS="$WORK/editor_events.txt"
  local fifo="$WORK/editor_commands"
  mkfifo "$fifo"
  : >"$EVENTS"
  "$EDITOR" 0 "$fifo" "$EVENTS" &
  EDITOR_PID=$!
  exec 3<>"$fifo"
  wait_event '^listening [0-9]+$' 10
  PORT="$(sed -nE 's/^listening ([0-9]+)$/\1/p' "$EVENTS" | head -n 1)"
}
editor() { printf '%s\n' "$*" >&3; }

# name_editor_in_script [LINE...]: the script's democonfig names the editor (developer mode
# on), with further democonfig lines such as "syncbpm = 960".
name_editor_in_script() {
  local script="$WORK/data/script.txt" extra="" line
  for line in "$@"; do extra="$extra\n\t$line"; done
  sed -i -E "s/^\tdevelopermode = (true|false)$/\tdevelopermode = true\n\tsynceditor = 127.0.0.1:$PORT$extra/" "$script"
  grep -q "synceditor = 127.0.0.1:$PORT" "$script" || fail "could not name the editor in the script"
}

# event_lines: how many events the editor has written so far (a FROM_LINE for wait_event).
event_lines() { wc -l <"$EVENTS"; }

# wait_event REGEX [SECONDS] [FROM_LINE]: waits for an editor event line after FROM_LINE.
wait_event() {
  local i
  for i in $(seq $(( ${2:-60} * 10 ))); do
    tail -n +"$(( ${3:-0} + 1 ))" "$EVENTS" | grep -qE -- "$1" && return 0
    sleep 0.1
  done
  echo "--- editor events ---" >&2; cat "$EVENTS" >&2
  fail "the editor did not see '$1'"
}

# wait_log LINE [SECONDS] [COUNT]: waits until the log holds the message LINE (exactly) at
# least COUNT times (1 unless given).
wait_log() {
  local i
  for i in $(seq $(( ${2:-60} * 10 ))); do
    [ "$(grep -cxF -- "$1" <<<"$(log_messages)")" -ge "${3:-1}" ] && return 0
    sleep 0.1
  done
  fail "the log did not get '$1' (${3:-1} times) within ${2:-60} s"
}

# wait_log_match REGEX [SECONDS]: waits until a log message matches the extended REGEX.
wait_log_match() {
  local i
  for i in $(seq $(( ${2:-60} * 10 ))); do
    grep -qE -- "$1" <<<"$(log_messages)" && return 0
    sleep 0.1
  done
  fail "no log message matched '$1' within ${2:-60} s"
}

# caption WINDOW_ID: the window's caption (empty when unread).
caption() { timeout 5 xdotool getwindowname "$1" 2>/dev/null; }

# wait_caption_match WINDOW_ID REGEX [SECONDS]: waits until the caption matches REGEX.
wait_caption_match() {
  local i c=""
  for i in $(seq $(( ${3:-60} * 10 ))); do
    c="$(caption "$1")"
    grep -qE -- "$2" <<<"$c" && return 0
    [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null && fail "the program ended while waiting for the caption '$2'"
    sleep 0.1
  done
  fail "the caption did not match '$2' within ${3:-60} s (last: '$c')"
}

# wait_caption_at WINDOW_ID MS [SECONDS]: waits until the caption's clock shows MS.
wait_caption_at() {
  local i t=""
  for i in $(seq $(( ${3:-60} * 10 ))); do
    t="$(caption_time "$1")"
    [ "$t" = "$2" ] && return 0
    [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null && fail "the program ended before its clock showed $2"
    sleep 0.1
  done
  fail "the caption's clock did not show $2 within ${3:-60} s (last: '$t')"
}

# still_time WINDOW_ID: waits until the caption's time stands still and prints it.
still_time() {
  local i a b
  for i in $(seq 100); do
    a="$(caption_time "$1")"; sleep 0.3; b="$(caption_time "$1")"
    if [ -n "$a" ] && [ "$a" = "$b" ]; then echo "$a"; return 0; fi
  done
  fail "the caption's time never stood still (last: $a, $b)"
}

# start_demo_with_editor: starts the program, confirms the dialog and waits until the demo
# runs and the editor has been asked for the track NAME (orvi:scrollerspeed unless given);
# WIN is the demo's window.
WIN=""
start_demo_with_editor() {
  start_app
  press '^Orvi Velunor$' Return
  wait_started
  WIN="$(demo_window)" || exit 1
  wait_event "^track [0-9]+ ${1:-orvi:scrollerspeed}$" 60
  wait_log "sync editor connected at 127.0.0.1:$PORT" 30
}

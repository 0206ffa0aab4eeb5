# Shared helpers of the end-to-end tests: a private Xvfb, a scratch working directory
# and the real program run in it. Sourced by e2e_*.sh with: ORVI (the program) and ROOT
# (the repository) set.

set -uo pipefail

# The program runs in a scratch directory: paths given relative to the caller's must not
# depend on it.
ORVI="$(realpath -- "$ORVI")"; ROOT="$(realpath -- "$ROOT")"

# Nothing reaches the caller's screen: each test starts its own display.
unset DISPLAY WAYLAND_DISPLAY
APP_PID=""
WORK=""

fail() {
  echo "FAIL: $*" >&2
  if [ -n "$WORK" ] && [ -f "$WORK/log.txt" ]; then
    echo "--- log.txt ---" >&2
    cat "$WORK/log.txt" >&2
  fi
  if [ -n "$WORK" ] && [ -s "$WORK/stderr.txt" ]; then
    echo "--- the program's stderr ---" >&2
    tail -n 20 "$WORK/stderr.txt" >&2
  fi
  exit 1
}

cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  xvfb_stop
  [ -n "$WORK" ] && rm -rf "$WORK"
  return 0
}
trap cleanup EXIT

# start_xvfb [Xvfb options...]: a private display of a known size for this test; the
# caller's DISPLAY is never used.
source "$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"
start_xvfb() {
  xvfb_stop
  xvfb_start "$@" || fail "could not start Xvfb"
}

# new_workdir [with-data|no-data]: a scratch directory the program runs in.
new_workdir() {
  WORK="$(mktemp -d)"
  if [ "${1:-with-data}" = with-data ]; then
    cp -r "$ROOT/data" "$WORK/data"
  fi
}

start_app() {
  (cd "$WORK" && exec "$ORVI" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt") &
  APP_PID=$!
}

# wait_app SECONDS: waits for the program to end; sets RC to its exit code.
RC=""
wait_app() {
  local limit=$(( $1 * 10 )) i
  for i in $(seq "$limit"); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID"
      RC=$?
      APP_PID=""
      return 0
    fi
    sleep 0.1
  done
  fail "the program did not end within $1 s"
}

# wait_started [SECONDS]: waits until the demo has loaded its resources and started (its
# caption then shows the clock); loading pictures takes seconds on a software renderer.
wait_started() {
  local limit=$(( ${1:-90} * 10 )) i
  for i in $(seq "$limit"); do
    grep -q "starting demo now!" "$WORK/log.txt" 2>/dev/null && return 0
    [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null && fail "the program ended before the demo started"
    sleep 0.1
  done
  fail "the demo did not start within ${1:-90} s"
}

# need_tool VAR NAME: VAR becomes the path of the tool NAME built beside the program.
need_tool() {
  local path
  path="$(dirname "$ORVI")/$2"
  [ -x "$path" ] || fail "$2 not built next to $(basename "$ORVI")"
  printf -v "$1" '%s' "$path"
}

# start_demo [Xvfb options...]: a private display, a scratch directory with the data and
# the program in it, its dialog answered with Return; returns once the demo has started.
start_demo() {
  start_xvfb "$@"
  new_workdir with-data
  start_app
  press '^Orvi Velunor$' Return
  wait_started
}

# tap WINDOW_ID KEY: presses KEY as a person does (down, held half a second, up); the
# focus is put on the window first, and where it cannot be set the key goes to the
# window itself. `xdotool key` would send down and up back to back.
tap() {
  if timeout 10 xdotool windowfocus --sync "$1" keydown "$2" >/dev/null 2>&1; then
    sleep 0.5
    timeout 10 xdotool keyup "$2" >/dev/null 2>&1 && return 0
  else
    timeout 10 xdotool keydown --window "$1" "$2" >/dev/null 2>&1 || return 1
    sleep 0.5
    timeout 10 xdotool keyup --window "$1" "$2" >/dev/null 2>&1 && return 0
  fi
  return 1
}

# find_window SECONDS SEARCH_ARGS...: the id of the first visible window xdotool's search
# finds with SEARCH_ARGS (e.g. --name '^time = '), waited for up to SECONDS; empty when none
# came. A search dies of an X error when a window it walks goes away meanwhile (the dialog
# closing as the demo's window opens), so each search is short and tried again, never
# one long --sync search.
find_window() {
  local deadline=$(( SECONDS + $1 )) id
  shift
  while :; do
    id="$(timeout 5 xdotool search --onlyvisible "$@" 2>/dev/null | head -n 1)"
    [ -n "$id" ] && { echo "$id"; return 0; }
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.2
  done
}

# press WINDOW_NAME_REGEX KEY: finds the window and presses a key in it.
press() {
  local id
  id="$(find_window 30 --name "$1")"
  if [ -z "$id" ]; then
    echo "note: no window '$1' for key $2" >&2
    return 0
  fi
  tap "$id" "$2" || echo "note: xdotool did not confirm key $2 on '$1'" >&2
}

# press_box TITLE KEY: answers a message box, pressing KEY until the box is gone (a box
# may be listed before it is mapped, when a key cannot reach it yet). SDL titles its
# boxes with a UTF-8 name that xdotool's search does not match, so the window is found
# through xwininfo.
press_box() {
  local id="" seen="" deadline=$(( SECONDS + 60 ))
  while [ "$SECONDS" -lt "$deadline" ]; do
    id="$(xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\":" '$2 == t {print $1; exit}')"
    if [ -z "$id" ]; then
      [ -n "$seen" ] && return 0
      sleep 0.1
      continue
    fi
    seen=1
    tap "$id" "$2" || sleep 0.2
  done
  [ -n "$seen" ] || fail "no message box titled '$1'"
  fail "the message box '$1' did not close on $2"
}

# log_messages: the messages of log.txt without their timestamp prefix. Search them
# with a here-string, not a pipe into grep -q: grep leaves at the first match, the writer
# then dies of SIGPIPE and pipefail turns the match into a failure.
log_messages() {
  sed -E 's/^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}     //' "$WORK/log.txt"
}

# expect_in_order LINE...: each line appears in the log, in this order.
expect_in_order() {
  local messages rest line
  messages="$(log_messages)"
  rest="$messages"
  for line in "$@"; do
    if ! grep -qxF -- "$line" <<<"$rest"; then
      fail "log lacks '$line' (in order)"
    fi
    rest="$(printf '%s\n' "$rest" | sed -n "/^$(printf '%s' "$line" | sed 's/[][\.*^$/]/\\&/g')\$/,\$p" | tail -n +2)"
  done
}

expect_not_in_log() {
  if grep -qxF -- "$1" <<<"$(log_messages)"; then fail "log has '$1'"; fi
}

# demo_window: the id of the running demo's window (its caption shows the clock).
demo_window() {
  local id
  id="$(find_window 30 --name '^time = ')"
  [ -n "$id" ] || fail "no demo window"
  echo "$id"
}

# caption_time WINDOW_ID: the clock of the caption "time = T fps = F" (empty when unread).
caption_time() {
  timeout 5 xdotool getwindowname "$1" 2>/dev/null | sed -nE 's/^time = ([0-9]+) .*/\1/p'
}

# wait_caption_time WINDOW_ID MS [SECONDS]: waits until the caption's clock reaches MS.
wait_caption_time() {
  local limit=$(( ${3:-60} * 10 )) i t
  for i in $(seq "$limit"); do
    t="$(caption_time "$1")"
    [ -n "$t" ] && [ "$t" -ge "$2" ] && return 0
    [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null && fail "the program ended before time $2"
    sleep 0.1
  done
  fail "the caption's time did not reach $2 within ${3:-60} s (last: '$t')"
}

# key_down / key_up WINDOW_ID KEY: one half of a press, as a person makes it. The focus
# goes to the window first; where it cannot be set, the key is sent to the window itself.
key_down() {
  if timeout 10 xdotool windowfocus --sync "$1" >/dev/null 2>&1; then
    timeout 10 xdotool keydown "$2" >/dev/null 2>&1 || echo "note: keydown $2 not confirmed" >&2
  else
    timeout 10 xdotool keydown --window "$1" "$2" >/dev/null 2>&1 || echo "note: keydown $2 not confirmed" >&2
  fi
}
key_up() {
  # A key that ended the program has no window left to go to; it is still let go, or the
  # server (never reset between programs) would hold it down for the next one.
  if ! timeout 5 xdotool getwindowname "$1" >/dev/null 2>&1; then
    timeout 10 xdotool keyup "$2" >/dev/null 2>&1
    return 0
  fi
  if timeout 10 xdotool windowfocus --sync "$1" >/dev/null 2>&1; then
    timeout 10 xdotool keyup "$2" >/dev/null 2>&1 || echo "note: keyup $2 not confirmed" >&2
  else
    timeout 10 xdotool keyup --window "$1" "$2" >/dev/null 2>&1 || echo "note: keyup $2 not confirmed" >&2
  fi
}

# hold_key WINDOW_ID KEY: down, half a second held, up.
hold_key() {
  key_down "$1" "$2"
  sleep 0.5
  key_up "$1" "$2"
}

# tick_spline_preview GRAB: in the start-up dialog, Alt+P ticks "Spline preview". A key
# sent while the dialog is still settling is lost, so it is sent again until the box (at
# 19, 281 in the dialog) shows its blue tick, read back with the grab_screen tool GRAB.
tick_spline_preview() {
  local dialog ticked="" attempt X Y
  dialog="$(find_window 30 --name '^Orvi Velunor$')"
  [ -n "$dialog" ] || fail "no dialog"
  for attempt in 1 2 3 4 5; do
    hold_key "$dialog" alt+p
    sleep 0.5
    X=""; Y=""
    eval "$(timeout 10 xdotool getwindowgeometry --shell "$dialog" 2>/dev/null | grep -E '^(X|Y)=')"
    [ -n "$X" ] && [ -n "$Y" ] || continue
    ticked="$("$1" --region $(( X + 19 )) $(( Y + 281 )) 20 16 --near 53 132 228 90 |
      awk '{for (i = 1; i < NF; i++) if ($i == "near") print $(i + 1)}')"
    [ "${ticked:-0}" -gt 20 ] && return 0
  done
  fail "Alt+P did not tick the spline preview box"
}

# clock: the clock of the demo window's caption "time = T ..." (empty when unread).
clock() { timeout 5 xdotool search --onlyvisible --name '^time = ' getwindowname 2>/dev/null | sed -n 's/^time = \([0-9]*\).*/\1/p' | head -n 1; }

# wait_log LINE SECONDS: polls the log for a message; returns 1 when it did not come.
wait_log() {
  local i
  for i in $(seq $(( $2 * 10 ))); do
    log_messages | grep -qxF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

WIN=""
# focus_demo_window: WIN becomes the demo window's id, and the focus goes to it.
focus_demo_window() {
  WIN="$(find_window 30 --name '^time = ')"
  [ -n "$WIN" ] || fail "no demo window"
  timeout 10 xdotool windowfocus --sync "$WIN" >/dev/null 2>&1 || echo "note: focus not confirmed" >&2
}

# window_geometry: X, Y, WIDTH and HEIGHT of the window WIN on the screen.
window_geometry() {
  eval "$(timeout 10 xdotool getwindowgeometry --shell "$WIN" 2>/dev/null | head -n 5)"
  [ -n "${WIDTH:-}" ] || fail "no window geometry"
}

hold_keys() { # KEY... : all down in the window WIN, half a second, all up in reverse
  local k
  for k in "$@"; do timeout 10 xdotool keydown --window "$WIN" "$k" >/dev/null 2>&1; done
  sleep 0.5
  for k in $(printf '%s\n' "$@" | tac); do timeout 10 xdotool keyup --window "$WIN" "$k" >/dev/null 2>&1; done
}

# field TEXT KEY: the word after KEY in TEXT (grab_screen prints "key value" pairs).
field() { printf '%s\n' "$1" | awk -v k="$2" '{for (i = 1; i < NF; i++) if ($i == k) print $(i + 1)}'; }
# count_near X Y W H R G B TOL: pixels of the rectangle of the window at X, Y near a
# colour, read back with the grab_screen tool GRAB.
count_near() { field "$("$GRAB" --region $(( X + $1 )) $(( Y + $2 )) "$3" "$4" --near "$5" "$6" "$7" "$8")" near; }
# The GUI's window background is white at alpha 0.9 over the scene: every channel at
# least 229 (226 allowed). info_light: inside the general info window at (20, 35).
info_light() { count_near 24 60 130 40 242 242 242 16; }

# wait_for CHECK MIN|-MAX SECONDS: polls until CHECK's count is at least MIN (or at most MAX).
wait_for() {
  local i n
  for i in $(seq $(( $3 * 4 ))); do
    n="$($1)"
    if [ "${2:0:1}" = - ]; then [ "$n" -le "${2:1}" ] && return 0; else [ "${n:-0}" -ge "$2" ] && return 0; fi
    sleep 0.25
  done
  echo "note: $1 = $n" >&2
  return 1
}

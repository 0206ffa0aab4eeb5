#!/usr/bin/env bash
# The developer GUI in the intro, seen on the screen: Tab shows view 1 (the general info
# window at (20, 35) and the timeline window with its red now line at half the width),
# Ctrl+3 hides the timeline and Ctrl+1 brings it back, and the red mouse mark follows the
# pointer. Keys are held half a second, as a person presses them.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
GRAB="$(dirname "$ORVI")/grab_screen"
[ -x "$GRAB" ] || fail "grab_screen not built next to orvi"

start_xvfb
new_workdir with-data
start_app
press '^Orvi Velunor$' Return
wait_started

win="$(find_window 30 --name '^time = ')"
[ -n "$win" ] || fail "no demo window"
timeout 10 xdotool windowfocus --sync "$win" >/dev/null 2>&1 || echo "note: focus not confirmed" >&2
eval "$(timeout 10 xdotool getwindowgeometry --shell "$win" 2>/dev/null | head -n 5)"
[ -n "${WIDTH:-}" ] || fail "no window geometry"

hold_keys() { # KEY... : all down, half a second, all up in reverse
  local k
  for k in "$@"; do timeout 10 xdotool keydown --window "$win" "$k" >/dev/null 2>&1; done
  sleep 0.5
  for k in $(printf '%s\n' "$@" | tac); do timeout 10 xdotool keyup --window "$win" "$k" >/dev/null 2>&1; done
}
field() { printf '%s\n' "$1" | awk -v k="$2" '{for (i = 1; i < NF; i++) if ($i == k) print $(i + 1)}'; }
# count_near X Y W H R G B TOL: pixels of the window's rectangle near a colour.
count_near() { field "$("$GRAB" --region $(( X + $1 )) $(( Y + $2 )) "$3" "$4" --near "$5" "$6" "$7" "$8")" near; }
# The window background is white at alpha 0.9 over the scene: every channel at least 229 (226 allowed).
info_light() { count_near 24 60 130 40 242 242 242 16; }      # inside the general info window
timeline_light() { count_near 10 430 $(( WIDTH - 20 )) 60 242 242 242 16; } # the timeline's empty rows
now_red() { count_near $(( WIDTH / 2 - 1 )) 360 3 150 255 0 0 60; }
# wait_for CHECK MIN|-MAX SECONDS: polls until CHECK's count is at least MIN (or at most MAX).
wait_for() {
  local i n
  for i in $(seq $(( $3 * 4 ))); do
    n="$($1)"
    if [ "${2:0:1}" = - ]; then [ "$n" -le "${2:1}" ] && return 0; else [ "$n" -ge "$2" ] && return 0; fi
    sleep 0.25
  done
  echo "note: $1 = $n" >&2
  return 1
}

timeout 10 xdotool mousemove --window "$win" 700 700 >/dev/null 2>&1
# Tab shows view 1; a key sent before the window has the focus is lost, so Tab is sent
# again while the GUI has not appeared.
shown=""
for attempt in 1 2 3; do
  hold_keys Tab
  if wait_for info_light 2000 30; then shown=1; break; fi
done
[ -n "$shown" ] || fail "Tab did not show the general info window"
wait_for timeline_light 5000 10 || fail "no timeline window in view 1"
wait_for now_red 100 10 || { "$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --png /tmp/gui_e2e_shot.png >/dev/null; fail "no red now line at half the width (window $X,$Y ${WIDTH}x$HEIGHT)"; }

hold_keys ctrl 3
wait_for timeline_light -500 10 || fail "Ctrl+3 did not hide the timeline"
[ "$(info_light)" -ge 2000 ] || fail "view 3 lost the general info window"
hold_keys ctrl 1
wait_for timeline_light 5000 10 || fail "Ctrl+1 did not bring the timeline back"

# The mouse mark: 4 × 4 red around the pointer, over the general info window.
mark_at() { count_near $(( $1 - 2 )) $(( $2 - 2 )) 4 4 255 0 0 40; }
timeout 10 xdotool mousemove --window "$win" 100 80 >/dev/null 2>&1
mark_a() { mark_at 100 80; }
wait_for mark_a 16 10 || fail "no mouse mark at (100, 80)"
timeout 10 xdotool mousemove --window "$win" 130 95 >/dev/null 2>&1
mark_b() { mark_at 130 95; }
wait_for mark_b 16 10 || fail "the mouse mark did not follow to (130, 95)"
[ "$(mark_at 100 80)" = 0 ] || fail "the mouse mark stayed at (100, 80)"

press '^time = ' Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
expect_in_order "starting demo now!" "demo stopped!" "demo quitting.."
# Shown, the GUI was built: its sliders say so, once each.
[ "$(grep -c "created slider" "$WORK/log.txt")" -gt 0 ] || fail "the shown GUI wrote no \"created slider\" lines"
echo "ok"

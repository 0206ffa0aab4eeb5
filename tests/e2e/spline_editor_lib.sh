# Helpers of the spline editor's end-to-end tests, sourced after lib.sh: the demo window,
# keys and mouse clicks held half a second at window coordinates, the editor's buttons and
# the dialog's place, and waits on the log.

need_tool GRAB grab_screen

# find_demo_window: WIN and the window's X, Y, WIDTH, HEIGHT; the dialog's top-left corner
# (200 × 100, centred) and the editor's button column.
find_demo_window() {
  focus_demo_window
  window_geometry
  DIALOG_X=$(( (WIDTH - 200) / 2 ))
  DIALOG_Y=$(( (HEIGHT - 100) / 2 ))
  BUTTON_X=60
}

# The editor sits at (0, 100); rows of 15 pixels; button N of its left column.
button_y() { echo $(( 100 + $1 * 15 + 10 + 7 )); }

# click X Y [BUTTON]: the mouse to window coordinates, pressed for half a second.
click() {
  timeout 10 xdotool mousemove --window "$WIN" "$1" "$2" >/dev/null 2>&1
  sleep 0.3
  timeout 10 xdotool mousedown "${3:-1}" >/dev/null 2>&1
  sleep 0.5
  timeout 10 xdotool mouseup "${3:-1}" >/dev/null 2>&1
  sleep 0.3
}

# drag X1 Y1 X2 Y2: left button down at the first point, moved to the second, released.
drag() {
  timeout 10 xdotool mousemove --window "$WIN" "$1" "$2" >/dev/null 2>&1
  sleep 0.3
  timeout 10 xdotool mousedown 1 >/dev/null 2>&1
  sleep 0.5
  timeout 10 xdotool mousemove --window "$WIN" "$3" "$4" >/dev/null 2>&1
  sleep 0.7
  timeout 10 xdotool mouseup 1 >/dev/null 2>&1
  sleep 0.3
}

# wait_log_times LINE COUNT SECONDS: until the log has the line at least COUNT times.
wait_log_times() {
  local i n
  for i in $(seq $(( $3 * 10 ))); do
    n="$(log_messages | grep -cxF -- "$1")"
    [ "$n" -ge "$2" ] && return 0
    sleep 0.1
  done
  echo "note: '$1' seen $n times" >&2
  return 1
}

# The editor's background (white at alpha 0.9) in its empty middle.
editor_light() { count_near $(( WIDTH / 2 )) 300 200 80 242 242 242 16; }

# pause_demo: Space until the caption's clock stands still.
pause_demo() {
  local attempt a b
  for attempt in 1 2 3; do
    hold_keys space
    for _ in $(seq 10); do
      a="$(clock)"; sleep 1; b="$(clock)"
      [ -n "$a" ] && [ "$a" = "$b" ] && return 0
    done
  done
  fail "Space did not pause the demo"
}

# show_editor: Tab shows the overlay (sent again while it has not appeared), Ctrl+2 the editor.
show_editor() {
  local attempt
  timeout 10 xdotool mousemove --window "$WIN" 700 700 >/dev/null 2>&1
  for attempt in 1 2 3; do
    hold_keys Tab
    wait_for info_light 2000 30 && break
  done
  wait_for info_light 2000 1 || fail "Tab did not show the overlay"
  for attempt in 1 2 3; do
    hold_keys ctrl 2
    wait_for editor_light 12000 20 && return 0
  done
  fail "Ctrl+2 did not show the spline editor"
}

# end_run: Escape; with unsaved splines the question "save unsaved splines?" shows first,
# and a second Escape ends the run without saving.
end_run() {
  hold_keys Escape
  if wait_log_times "asking: save unsaved splines?" 1 3 2>/dev/null; then
    sleep 0.5
    hold_keys Escape
  fi
}

# start_editor: the demo started in a display whose autorepeat (from 500 ms) does not turn
# a held key into a second press, paused, with the spline editor shown.
start_editor() {
  start_demo -ardelay 2000
  find_demo_window
  pause_demo
  show_editor
}

# quit_unsaved WHAT: Escape asks whether to save the unsaved splines (failing with WHAT
# when it does not), a second Escape ends the run, which must end with exit code 0.
quit_unsaved() {
  hold_keys Escape
  wait_log_times "asking: save unsaved splines?" 1 30 || fail "$1"
  sleep 0.5
  hold_keys Escape
  wait_app 60
  [ "$RC" = 0 ] || fail "exit code $RC"
}

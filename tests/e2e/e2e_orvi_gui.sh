#!/usr/bin/env bash
# The developer GUI in the intro, seen on the screen: Tab shows view 1 (the general info
# window at (20, 35) and the timeline window with its red now line at half the width),
# Ctrl+3 hides the timeline and Ctrl+1 brings it back, and the red mouse mark follows the
# pointer. Keys are held half a second, as a person presses them.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
need_tool GRAB grab_screen

start_demo
focus_demo_window
window_geometry

timeline_light() { count_near 10 430 $(( WIDTH - 20 )) 60 242 242 242 16; } # the timeline's empty rows
now_red() { count_near $(( WIDTH / 2 - 1 )) 360 3 150 255 0 0 60; }

timeout 10 xdotool mousemove --window "$WIN" 700 700 >/dev/null 2>&1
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
timeout 10 xdotool mousemove --window "$WIN" 100 80 >/dev/null 2>&1
mark_a() { mark_at 100 80; }
wait_for mark_a 16 10 || fail "no mouse mark at (100, 80)"
timeout 10 xdotool mousemove --window "$WIN" 130 95 >/dev/null 2>&1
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

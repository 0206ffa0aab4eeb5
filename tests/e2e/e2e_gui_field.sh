#!/usr/bin/env bash
# The developer GUI through the real window system: a test window's field (the intro run
# by gui_testbed, built next to orvi, with the GUI shown) is clicked and typed into, each
# key held half a second as a person does. Each key gives one "textfield keypress" line,
# and none of them acts as a developer key: J neither jumps nor reloads the script, S
# does not mute, Enter writes no timing mark. '.', '-' and '_' are typed, '/' is not;
# Escape in a field ends its editing, not the run.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
need_tool ORVI gui_testbed

start_demo
focus_demo_window

# The field lies at (410, 120) in the window, 200 × 15: click into it until it has the
# keyboard (the testbed logs it), then type.
timeout 10 xdotool mousemove --window "$WIN" 500 127 >/dev/null 2>&1
focused=""
for attempt in 1 2 3; do
  timeout 10 xdotool mousedown 1 >/dev/null 2>&1; sleep 0.5; timeout 10 xdotool mouseup 1 >/dev/null 2>&1
  if wait_log "test field focused" 10; then focused=1; break; fi
done
[ -n "$focused" ] || fail "the field never took the keyboard"
hold_keys j
wait_log "textfield keypress = 74" 10 || fail "j did not reach the field"
hold_keys s
wait_log "textfield keypress = 83" 10 || fail "s did not reach the field"
# '.', '-' and '_' (Shift and minus) are typed; '/' never reaches the field.
hold_keys period
wait_log "textfield keypress = 190" 10 || fail "'.' did not reach the field"
hold_keys minus
timeout 10 xdotool keydown --window "$WIN" shift >/dev/null 2>&1
hold_keys minus
timeout 10 xdotool keyup --window "$WIN" shift >/dev/null 2>&1
hold_keys slash
hold_keys Return
wait_log "textfield keypress = 13" 10 || fail "Enter did not reach the field"
# Escape ends the editing of a field clicked again, and not the run.
timeout 10 xdotool mousedown 1 >/dev/null 2>&1; sleep 0.5; timeout 10 xdotool mouseup 1 >/dev/null 2>&1
for _ in $(seq 100); do [ "$(log_messages | grep -cxF "test field focused")" -ge 2 ] && break; sleep 0.1; done
[ "$(log_messages | grep -cxF "test field focused")" -ge 2 ] || fail "the field did not take the keyboard again"
hold_keys Escape
wait_log "textfield keypress = 27" 10 || fail "Escape did not reach the field"
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "Escape in the field ended the run"
press '^time = ' Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"

count() { log_messages | grep -cxF -- "$1"; }
[ "$(count "textfield keypress = 74")" = 1 ] || fail "J held gave $(count "textfield keypress = 74") keypress lines"
[ "$(count "textfield keypress = 83")" = 1 ] || fail "S held gave $(count "textfield keypress = 83") keypress lines"
[ "$(count "textfield keypress = 13")" = 1 ] || fail "Enter held gave $(count "textfield keypress = 13") keypress lines"
[ "$(count "loading script data/script.txt")" = 1 ] || fail "the script was reloaded"
# A timing mark is a raw line "start length", without the date.
mark="$(grep -E '^-?[0-9]+ -?[0-9]+$' "$WORK/log.txt" | head -n 1)"
[ -z "$mark" ] || fail "log has a timing mark: $mark"
read -r _ time _ unmuted _ sound _ field < "$WORK/stdout.txt" || fail "no state printed"
echo "time $time unmuted $unmuted sound $sound field '$field'"
[ "$field" = "js.-_" ] || fail "the field shows '$field'"
[ "$(count "textfield keypress = 189")" = 2 ] || fail "minus and underscore gave $(count "textfield keypress = 189") lines"
[ "$(count "textfield keypress = 191")" = 0 ] || fail "'/' reached the field"
[ "$unmuted" = 1 ] || fail "the music was muted"
[ "$sound" = 1 ] || fail "the sound was switched off"
[ "$time" -lt 64000 ] || fail "the clock jumped ($time)"
echo "ok"

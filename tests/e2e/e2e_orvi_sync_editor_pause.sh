#!/usr/bin/env bash
# The demo and the editor agree on the pause and the row: the demo's Space and its seeks
# go to the editor. When the editor goes while it has the demo paused, the demo stays
# paused, its caption says " (paused: the sync editor left)", and Space resumes it.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_editor_lib.sh"

start_xvfb
new_workdir with-data
start_editor
name_editor_in_script
echo "$(date +%T) starting the demo with the editor"
start_demo_with_editor
wait_caption_time "$WIN" 1500

# Space: the editor hears the pause; a seek while paused: it hears the row (16 a second).
echo "$(date +%T) the demo's own pause and seek"
from="$(event_lines)"
hold_key "$WIN" space
wait_event '^pause 1$' 30 "$from"
still_time "$WIN" >/dev/null
hold_key "$WIN" Right
t="$(still_time "$WIN")"
[ "$t" -ge 3000 ] || fail "Right did not seek the paused demo (time $t)"
wait_event "^row $(( t * 16 / 1000 ))$" 30 "$from"
from="$(event_lines)"
hold_key "$WIN" space
wait_event '^pause 0$' 30 "$from"
wait_caption_time "$WIN" $(( t + 500 ))

# The editor pauses, then goes: paused still, and the caption says why.
echo "$(date +%T) the editor pauses and goes"
editor pause 1
t="$(still_time "$WIN")"
editor drop
wait_event '^dropped$' 10
wait_log "sync editor connection to 127.0.0.1:$PORT closed: the editor closed the connection" 30
wait_caption_match "$WIN" "^time = $t fps = [0-9.]+ \(paused: the sync editor left\)$" 30
[ "$(still_time "$WIN")" = "$t" ] || fail "the time moved after the editor left"
wait_caption_match "$WIN" ' \(paused: the sync editor left\)$' 5

# Space resumes, and the caption is the plain one again.
hold_key "$WIN" space
wait_caption_time "$WIN" $(( t + 500 ))
wait_caption_match "$WIN" '^time = [0-9]+ fps = [0-9.]+$' 30

hold_key "$WIN" Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
echo "ok"

#!/usr/bin/env bash
# An editor's row past the demo's end (the last legal row, 2^31 - 1): in developer mode the
# program runs on, its time held on the last millisecond before the end (89999 of 90000),
# paused, and the editor is told the demo's pause and row; play from there holds again;
# Escape still ends the program.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_editor_lib.sh"

start_xvfb
new_workdir with-data
grep -qxF $'\tendtime = 90000' "$WORK/data/script.txt" || fail "the script's end is not 90000"
start_editor
name_editor_in_script
echo "$(date +%T) starting the demo with the editor"
start_demo_with_editor
wait_caption_time "$WIN" 1000

HELD="sync editor session: the time is held at 89999 ms, paused, before the demo's end at 90000 ms"
from="$(event_lines)"
editor row 2147483647
wait_log "$HELD" 30
wait_caption_at "$WIN" 89999 30
[ "$(still_time "$WIN")" = 89999 ] || fail "the time did not stay on 89999"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"
# The editor hears where the demo stopped: paused, on row 1439 (89999 ms at 16 rows a second).
wait_event '^pause 1$' 30 "$from"
wait_event '^row 1439$' 30 "$from"

# Play from the last frame: the end holds again.
editor pause 0
wait_log "$HELD" 30 2
wait_caption_at "$WIN" 89999 30
[ "$(still_time "$WIN")" = 89999 ] || fail "the time did not stay on 89999 after play"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after play"

hold_key "$WIN" Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
echo "ok"

#!/usr/bin/env bash
# An editor started without its document: data/tracks/ holds a keyed orvi:scrollerspeed,
# the editor (which knows no keys) connects and saves. The demo writes the track empty, as
# the editor has it, and keeps the keyed file beside it as orvi-3Ascrollerspeed.track.bak
# with one line naming the track and both key counts; a second save keeps that backup; a
# fresh run reads the tracks and never the backup.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_editor_lib.sh"

start_xvfb
new_workdir with-data
TRACKS="$WORK/data/tracks"
mkdir -p "$TRACKS"
# Two keys: row 0, 300.0, linear; row 64, 900.0, step.
printf '\x02\x00\x00\x00\x00\x00\x00\x00\x00\x00\x96\x43\x01\x40\x00\x00\x00\x00\x00\x61\x44\x00' \
  >"$TRACKS/orvi-3Ascrollerspeed.track"
cp "$TRACKS/orvi-3Ascrollerspeed.track" "$WORK/keyed.track"
[ "$(stat -c %s "$WORK/keyed.track")" = 22 ] || fail "could not write the keyed track file"
cp "$WORK/data/script.txt" "$WORK/script_without_editor.txt"

start_editor
name_editor_in_script
echo "$(date +%T) starting the demo with an editor that has no document"
start_demo_with_editor
expect_in_order "read 1 sync tracks from data/tracks/" "sync editor connected at 127.0.0.1:$PORT"

editor save
wait_log_match '^saved [0-9]+ sync tracks to data/tracks/$' 30
expect_in_order "sync track orvi:scrollerspeed saved with 0 keys over 2 keys; the previous file is kept as data/tracks/orvi-3Ascrollerspeed.track.bak"
[ "$(log_messages | grep -c '^sync track .* the previous file is kept as ')" = 1 ] ||
  fail "more than the keyed track was kept"
cmp -s "$TRACKS/orvi-3Ascrollerspeed.track.bak" "$WORK/keyed.track" || fail "the backup is not the keyed file"
[ "$(od -An -tx1 "$TRACKS/orvi-3Ascrollerspeed.track" | tr -d ' \n')" = 00000000 ] ||
  fail "the track was not saved empty, as the editor has it"
ls "$TRACKS"/*.tmp >/dev/null 2>&1 && fail "a temporary file was left in data/tracks/"

# Saved again: the empty file held no keys, so the backup still holds the keyed one.
saved_line="$(log_messages | grep -m 1 '^saved [0-9]* sync tracks to data/tracks/$')"
editor save
wait_log "$saved_line" 30 2
[ "$(log_messages | grep -c '^sync track .* the previous file is kept as ')" = 1 ] ||
  fail "the second save kept a file again"
cmp -s "$TRACKS/orvi-3Ascrollerspeed.track.bak" "$WORK/keyed.track" || fail "the second save replaced the backup"

press '^time = ' Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
stop_editor

# A fresh run without the editor reads every track file and not the backup.
echo "$(date +%T) the fresh run"
cp "$WORK/script_without_editor.txt" "$WORK/data/script.txt"
mv "$WORK/log.txt" "$WORK/log_with_editor.txt"
start_app
press '^Orvi Velunor$' Return
wait_started
win="$(demo_window)" || exit 1
files="$(ls "$TRACKS"/*.track | wc -l)"
expect_in_order "read $files sync tracks from data/tracks/"
if grep -q 'bak' <<<"$(log_messages)"; then fail "the run named the backup"; fi
hold_key "$win" Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
echo "ok"

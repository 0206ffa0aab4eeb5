#!/usr/bin/env bash
# A flood from the editor: 254,000 keys on orvi:shadowalpha, each on a row below all before
# it (each lands in front of the track), then PAUSE and SAVE_TRACKS. The demo keeps its
# frame rate above a third of the rate it had just before the flood, takes every key (the
# saved file holds them all) and runs on.
#
# Frames are counted by the editor: the playing demo tells it its row whenever the whole row
# changes, and at 400 rows a second (syncbpm 3000) that is every frame. Frames per row, so
# per unit of the demo's own clock, are compared between a stretch before the flood and the
# flood itself (up to the PAUSE queued behind it), within the same run: a loaded machine
# slows both alike.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_editor_lib.sh"
KEYS=254000

start_xvfb
new_workdir with-data
start_editor
# The keys hold the script's own value: the picture, and so the frame's cost, stay as they were.
grep -qxF $'\tfloat shadowalpha = 0.55' "$WORK/data/script.txt" || fail "the script's shadowalpha is not 0.55"
name_editor_in_script "syncbpm = 3000"
echo "$(date +%T) starting the demo with the editor"
start_demo_with_editor orvi:shadowalpha
wait_caption_time "$WIN" 3000

# rows_after LINE: "COUNT FIRST LAST" of the editor's row events after event line LINE.
rows_after() {
  tail -n +"$(( $1 + 1 ))" "$EVENTS" | sed -nE 's/^row ([0-9]+)$/\1/p' |
    awk 'NR == 1 { first = $1 } { last = $1; n++ } END { print n + 0, first + 0, last + 0 }'
}
# frames_per_1000_rows "COUNT FIRST LAST"
frames_per_1000_rows() {
  awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN { if (b > a) printf "%.1f", (n - 1) * 1000 / (b - a); else print 0 }'
}

# Before the flood: at least 60 frames.
from="$(event_lines)"
for i in $(seq 600); do
  read -r count first last <<<"$(rows_after "$from")"
  [ "$count" -ge 60 ] && break
  sleep 0.1
done
[ "$count" -ge 60 ] || fail "the editor saw only $count rows in 60 s"
before="$(frames_per_1000_rows "$count" "$first" "$last")"

echo "$(date +%T) the flood"
editor flood orvi:shadowalpha "$KEYS" 0.55
editor pause 1
editor save
wait_event '^flood begins$' 30
# The save comes after every key: its line ends the flood.
wait_log_match '^saved [0-9]+ sync tracks to data/tracks/$' 240
flood_line="$(grep -n -m 1 '^flood begins$' "$EVENTS" | cut -d: -f1)"
read -r count first last <<<"$(rows_after "$flood_line")"
during="$(frames_per_1000_rows "$count" "$first" "$last")"
echo "frames per 1000 rows (2.5 s of the demo's clock): $before before the flood, $during during it ($count frames)"
[ "$count" -ge 5 ] || fail "the flood took only $count frames: too few to measure"
awk -v a="$before" -v b="$during" 'BEGIN { exit !(b * 3 > a) }' ||
  fail "the frame rate fell below a third during the flood ($during against $before frames per 1000 rows)"

[ "$(stat -c %s "$WORK/data/tracks/orvi-3Ashadowalpha.track")" = $(( 4 + KEYS * 9 )) ] ||
  fail "the saved orvi:shadowalpha does not hold the $KEYS keys"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"
hold_key "$WIN" Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
echo "ok"

#!/usr/bin/env bash
# A long catch-up says so, and the picture after it belongs to its time: the flow scene
# (each 10 ms step a feedback pass over its picture) paused early and moved by the sync
# editor 15 s past the time a first run was paused at steps through all of it; meanwhile the caption says "time = T
# catching up..." with the time it goes to and no other, then the usual caption at that
# time comes back, the log names the steps and the picture is another than before. Moved
# back to a time a first run played to and paused at, the picture is that run's, pixel
# for pixel, both from a copy kept on the way and stepped on from before it.
#
# The editor's rows are whole milliseconds here: the script copy's sync grid is 7500 BPM
# at 8 rows a beat.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/exact_seek_lib.sh"

start_xvfb
new_workdir with-data
script="$WORK/data/script.txt"
sed -i 's/^\torvi 0 90000 1$/\tflow 0 90000 1/' "$script"
grep -q $'^\tflow 0 90000 1$' "$script" || fail "could not place flow in the script"

start_exact_editor "$script"


echo "$(date +%T) the reference run"
run_demo
wait_caption_time "$win" 2500 120
pause_here
T="$PAUSED"
echo "paused at $T"
frame "$WORK/played.png"
end_demo

echo "$(date +%T) the run that catches up"
run_demo
# Paused at 500 ms by the editor: the row comes after the pause, so the demo stands there
# however far a loaded machine's slow frames had taken it.
A=500
editor pause 1
seek "$A"
frame "$WORK/before.png"
far=$(( T + 15000 ))
editor row "$far"
# Every caption until the catch-up is over: "catching up" with the far time only.
seen=""
for i in $(seq 3000); do
  c="$(caption)"
  case "$c" in
    "time = $far catching up...") seen=1 ;;
    "time = $far "*) [ -n "$seen" ] && break ;;
    "time = "*" catching up...") fail "the caption says '$c' on the way to $far" ;;
  esac
  sleep 0.1
done
[ -n "$seen" ] || fail "the caption never said 'time = $far catching up...' (last: '$c')"
[ "$(caption_time "$win")" = "$far" ] || fail "after the catch-up the caption shows '$(caption)'"
line="$(log_messages | grep -E "^caught up to $far ms: [0-9]+ steps, [0-9]+ copies restored in [0-9]+ ms$" | tail -n 1)"
[ -n "$line" ] || fail "the log names no catch-up to $far"
steps="$(sed -E 's/^caught up to [0-9]+ ms: ([0-9]+) steps.*/\1/' <<<"$line")"
# All of it stepped in one go: every 10 ms step after A up to far (the entry starts at 0).
[ "$steps" = $(( far / 10 - A / 10 )) ] || fail "the catch-up from $A to $far ran $steps steps: $line"
echo "$line"
# Paused and caught up: the next frames keep the plain caption.
[ "$(caption)" != "time = $far catching up..." ] || fail "the caption says it catches up again"

frame "$WORK/after.png"
cmp -s "$WORK/before.png" "$WORK/after.png" && fail "the picture did not change with the catch-up"

# Back to the reference's time, from a copy kept on the way: the reference's picture; and
# from the time paused at, straight through: the same.
seek "$T"
frame "$WORK/back.png"
same "$WORK/played.png" "$WORK/back.png" "moved to $far and back to $T"
seek "$A"
seek "$T"
frame "$WORK/again.png"
same "$WORK/played.png" "$WORK/again.png" "moved back to $A and on to $T"
end_demo
stop_editor
echo "ok"

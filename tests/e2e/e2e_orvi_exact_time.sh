#!/usr/bin/env bash
# The intro's frame belongs to its time alone, read back from the screen pixel for pixel:
# a run that plays to a time T and pauses there shows the very picture of a run paused
# elsewhere and moved to T by the sync editor (from before T, from after it, from both
# sides once more); a script saved with another shadow offset while paused at T shows the
# picture of a fresh run with that script at T, photographs and hearts in place; a script
# saved with the `{` of `namespace orvi` missing keeps every value and the picture stays
# the one before the save.
#
# The editor's rows are whole milliseconds here: the script copy's sync grid is 7500 BPM
# at 8 rows a beat. The photographs and the hearts
# start in the first two seconds, so every run reaches them soon.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/exact_seek_lib.sh"

start_xvfb
new_workdir with-data
script="$WORK/data/script.txt"
sed -i -E '/^event photostart$/,/^}$/ s/^\ttime = [0-9]+/\ttime = 1000/' "$script"
sed -i -E '/^event particlestart$/,/^}$/ s/^\ttime = [0-9]+/\ttime = 1500/' "$script"

start_exact_editor "$script"
cp "$script" "$WORK/script_first.txt"


# The reference: played to T and paused there.
echo "$(date +%T) the reference run"
run_demo
wait_caption_time "$win" 4000 120
pause_here
T="$PAUSED"
echo "paused at $T"
frame "$WORK/played.png"
end_demo

# Paused elsewhere and moved to T: from before it, from after it, and back and forth.
echo "$(date +%T) the run that seeks"
run_demo
wait_caption_time "$win" 2000 120
pause_here
A="$PAUSED"
[ "$A" -lt "$T" ] || fail "the second run paused at $A, not before $T"
for path in "$T" "$(( T + 2345 )) $T" "$(( T - 1777 )) $T" "0 $(( T + 20 )) $(( T - 3 )) $T"; do
  for ms in $path; do seek "$ms"; done
  frame "$WORK/seek.png"
  same "$WORK/played.png" "$WORK/seek.png" "paused at $A, moved through $path"
done

# A save with another shadow offset: the scenes start again with it and come back to T.
echo "$(date +%T) a save with a new shadow offset"
sed -i -E 's/^\tvector3 shadowoffs = .*/\tvector3 shadowoffs = 0.45 -0.3 0/' "$script"
grep -q $'^\tvector3 shadowoffs = 0.45 -0.3 0$' "$script" || fail "could not change shadowoffs"
cp "$script" "$WORK/script_new_offset.txt"
for i in $(seq 300); do grep -qxF "file saved, reloading data/script.txt" <<<"$(log_messages)" && break; sleep 0.1; done
grep -qxF "file saved, reloading data/script.txt" <<<"$(log_messages)" || fail "the save was not reloaded"
[ "$(caption_time "$win")" = "$T" ] || fail "the reload moved the paused clock to $(caption_time "$win")"
frame "$WORK/reloaded.png"
cmp -s "$WORK/played.png" "$WORK/reloaded.png" && fail "the new shadow offset changed nothing on the screen"

# The `{` of namespace orvi missing: the values stay, so does the picture.
echo "$(date +%T) a save with a broken namespace"
awk '/^namespace orvi$/ { print; getline; if ($0 == "{") next } { print }' "$WORK/script_new_offset.txt" >"$WORK/broken.txt"
cmp -s "$WORK/broken.txt" "$WORK/script_new_offset.txt" && fail "could not take the { away"
saves="$(grep -cxF "file saved, reloading data/script.txt" <<<"$(log_messages)")"
cp "$WORK/broken.txt" "$script"
for i in $(seq 300); do
  [ "$(grep -cxF "file saved, reloading data/script.txt" <<<"$(log_messages)")" -gt "$saves" ] && break
  sleep 0.1
done
[ "$(grep -cxF "file saved, reloading data/script.txt" <<<"$(log_messages)")" -gt "$saves" ] || fail "the broken save was not reloaded"
grep -qE "^script reload: [0-9]+ values? the broken script lacks keep their last values$" <<<"$(log_messages)" ||
  fail "the reload did not keep the last values"
frame "$WORK/broken.png"
same "$WORK/reloaded.png" "$WORK/broken.png" "the script without the { of namespace orvi"
end_demo

# A fresh run with the new shadow offset, moved to T.
echo "$(date +%T) a fresh run with the new shadow offset"
cp "$WORK/script_new_offset.txt" "$script"
run_demo
wait_caption_time "$win" 1000 120
pause_here
seek "$T"
frame "$WORK/fresh.png"
same "$WORK/reloaded.png" "$WORK/fresh.png" "the reload with the new shadow offset against a fresh run"
end_demo
stop_editor
echo "ok"

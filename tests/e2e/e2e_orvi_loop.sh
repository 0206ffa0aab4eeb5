#!/usr/bin/env bash
# A loop span in developer mode: with the demo paused, a left and a right press in the
# timeline window set a loop around 2 to 4 s; Left seeks back to 0 and Space plays on for
# 10 s. The caption's time, once in the loop, stays within it, and SDL's disk driver shows
# what was heard: a test track whose every sample tells its own millisecond restarts at
# the loop's start each time it reaches the end, with no silence longer than one audio
# buffer (1024 frames) and no "audio out of sync!" line for the jump.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/spline_editor_lib.sh"

start_xvfb -ardelay 2000
new_workdir with-data
# 8 s of 16-bit mono: sample i holds 100 + its millisecond, so the output names the position.
python3 - "$WORK/data/audio/looptrack.wav" <<'PY' || fail "could not write the test track"
import struct, sys, wave
rate = 44100
w = wave.open(sys.argv[1], "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
w.writeframes(b"".join(struct.pack("<h", 100 + i * 1000 // rate) for i in range(8 * rate)))
w.close()
PY
printf 'democonfig\n{\n\tsound = true\n\tdevelopermode = true\n\tsong = looptrack.wav\n\tendtime = 600000\n}\n' \
  >"$WORK/data/script.txt"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/heard.raw"
start_app
press '^Orvi Velunor$' Return
wait_started
find_demo_window
pause_demo
now="$(clock)"
# The timeline (view 1): 100 ms a pixel, the current time at the screen's centre, y 300 to 550.
for attempt in 1 2 3; do
  hold_keys Tab
  wait_for info_light 2000 30 && break
done
wait_for info_light 2000 1 || fail "Tab did not show the overlay"
click $(( WIDTH / 2 + (2000 - now) / 100 )) 500
for _ in $(seq 100); do log_messages | grep -q '^loop start ' && break; sleep 0.1; done
click $(( WIDTH / 2 + (4000 - now) / 100 )) 500 3
for _ in $(seq 100); do log_messages | grep -q '^looping ' && break; sleep 0.1; done
span="$(log_messages | grep -m1 '^looping ')"
[ -n "$span" ] || fail "the timeline's presses set no loop: $(log_messages | grep '^loop')"
start="$(echo "$span" | awk '{print $2}')"; end="$(echo "$span" | awk '{print $4}')"
echo "loop: $start to $end"
[ "$start" -ge 1800 ] && [ "$start" -le 2200 ] && [ "$end" -ge 3800 ] && [ "$end" -le 4200 ] || fail "loop $start to $end"
hold_keys Tab
hold_keys Left # back to 0
hold_keys space
before="$(log_messages | grep -c '^audio out of sync!')"
entered=""
outside=""
for _ in $(seq 100); do
  t="$(clock)"
  if [ -n "$t" ]; then
    if [ -z "$entered" ] && [ "$t" -ge "$start" ]; then entered=1; fi
    if [ -n "$entered" ] && { [ "$t" -lt "$start" ] || [ "$t" -gt "$end" ]; }; then outside="$outside $t"; fi
  fi
  sleep 0.1
done
[ -n "$entered" ] || fail "the clock never reached the loop"
[ -z "$outside" ] || fail "the caption's time left the loop:$outside"
end_run
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
# A jump the clock took for drift would pull it by about the loop's length; the small
# corrections an output's timing can need anywhere are not the loop's. One of those can
# come just as the clock has wrapped and the music is still before the end (or the other
# way round): the line's times are then a loop apart, the pull is short the way round.
seam="$(log_messages | grep '^audio out of sync!' | tail -n +$(( before + 1 )) \
  | awk -v s="$start" -v e="$end" '{
      t = $9; p = $13; d = p - t; if (d < 0) d = -d
      if (t >= s && t < e && p >= s && p < e && e - s - d < d) d = e - s - d
      if (d > 500) print }')"
[ -z "$seam" ] || fail "the loop's jump was taken for drift: $seam"

python3 - "$WORK/heard.raw" "$start" "$end" <<'PY' || fail "the heard music did not loop cleanly"
import struct, sys
data = open(sys.argv[1], "rb").read()
start, end = int(sys.argv[2]), int(sys.argv[3])
left = struct.unpack("<%df" % (len(data) // 4), data[: len(data) // 4 * 4])[0::2]
ms = [round(v * 32768) - 100 for v in left]
# The heard positions once the loop was first reached.
first = next((i for i, m in enumerate(ms) if m >= start + 50 and left[i] != 0.0), None)
assert first is not None, "the loop start was never heard"
# A restart crossfades over 128 frames: found as a fall of over 500 ms within 256 frames.
jumps = []
i = first + 256
while i < len(ms):
    if left[i] != 0.0 and left[i - 256] != 0.0 and ms[i] < ms[i - 256] - 500:
        jumps.append(i)
        i += 2000
    else:
        i += 1
# The tail after the run ended is silence: only gaps followed by sound count.
tail = len(ms)
while tail > 0 and left[tail - 1] == 0.0:
    tail -= 1
longest, gap = 0, 0
for i in range(first, tail):
    gap = gap + 1 if left[i] == 0.0 else 0
    longest = max(longest, gap)
print("jumps", len(jumps), "longest silence", longest, "frames")
assert len(jumps) >= 3, "fewer than 3 restarts in 10 s: %d" % len(jumps)
for i in jumps:
    if i + 300 >= len(ms):
        continue
    back, came = ms[i + 300], ms[i - 300]
    assert start <= back <= start + 15, "restarted at %d ms, not %d" % (back, start)
    assert end - 15 <= came <= end, "jumped from %d ms, not the end %d" % (came, end)
assert longest <= 1024, "a silence of %d frames" % longest
PY
echo "ok"

#!/usr/bin/env bash
# orvi-capture's frames move evenly: the intro's greetings band, read from every raw
# frame a capture sends its encoder, moves by the same amount from each frame to the next
# (within a pixel) at 60 and at 45 frames a second, neither a multiple of the 10 ms step,
# and the amounts of the two rates stand as their frame times do. The encoder is a
# stand-in that keeps the raw frames; the span (3 to 4 s) has no photographs or hearts over
# the band yet.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
CAPTURE="$(dirname "$ORVI")/orvi-capture"
[ -x "$CAPTURE" ] || fail "no orvi-capture beside $ORVI"
command -v python3 >/dev/null || fail "python3 is missing"
export SDL_AUDIODRIVER=dummy

start_xvfb
new_workdir with-data
cd "$WORK" || fail "no work directory"
cat >"$WORK/keep_frames" <<'SH'
#!/bin/sh
# Stands in for ffmpeg: the raw RGBA frames on stdin go to $RAW_FRAMES, the output named
# last is made empty.
for last; do :; done
cat >"$RAW_FRAMES" && : >"$last"
SH
chmod +x "$WORK/keep_frames"

# The band's horizontal movement from each frame to the next, in pixels (negative: to the
# left): the band's rows summed column by column (the darkest channel, so the white glyphs
# count and the coloured background hardly does), each profile matched to the next one at
# whole-pixel shifts and the best refined by a parabola through its neighbours.
cat >"$WORK/band_motion.py" <<'PY'
import sys
W, H, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
data = open(path, 'rb').read()
size = W * H * 4
top, bottom = int(H * 0.13), int(H * 0.27)  # the band, from the top; frames come bottom-up
profiles = []
for f in range(len(data) // size):
    profile = [0] * W
    for y in range(top, bottom):
        row = f * size + (H - 1 - y) * W * 4
        for x in range(W):
            p = row + 4 * x
            profile[x] += min(data[p], data[p + 1], data[p + 2])
    profiles.append(profile)
def movement(a, b, reach=40):
    errors = {}
    for s in range(-reach, reach + 1):
        errors[s] = sum((a[x] - b[x + s]) ** 2 for x in range(reach, W - reach))
    best = min(errors, key=errors.get)
    if abs(best) == reach:
        return float(best)
    e0, e1, e2 = errors[best - 1], errors[best], errors[best + 1]
    bend = e0 - 2 * e1 + e2
    return best + (0.5 * (e0 - e2) / bend if bend > 0 else 0.0)
print(" ".join("%.2f" % movement(profiles[i], profiles[i + 1]) for i in range(len(profiles) - 1)))
PY

declare -A mean
for fps in 60 45; do
  RAW_FRAMES="$WORK/frames_$fps.raw" timeout 300 "$CAPTURE" --size 640x480 --fps "$fps" --from 3000 --to 4000 \
    --video-only --encoder "$WORK/keep_frames" --out "capture_$fps.mp4" >"$WORK/capture_$fps.err" 2>&1 ||
    { cat "$WORK/capture_$fps.err" >&2; fail "the capture at $fps fps failed"; }
  [ "$(stat -c %s "$WORK/frames_$fps.raw")" = $(( 640 * 480 * 4 * fps )) ] || fail "the capture at $fps fps sent no $fps frames"
  moves="$(python3 "$WORK/band_motion.py" 640 480 "$WORK/frames_$fps.raw")" || fail "could not read the frames"
  echo "$fps fps: $moves"
  read -r lo hi avg < <(printf '%s\n' $moves | awk 'NR == 1 { lo = hi = $1 } { lo = $1 < lo ? $1 : lo; hi = $1 > hi ? $1 : hi; s += $1 }
                                                   END { print lo, hi, s / NR }')
  awk -v a="$avg" 'BEGIN { exit !(a < -2) }' || fail "at $fps fps the band does not move left (mean $avg px a frame)"
  awk -v l="$lo" -v h="$hi" 'BEGIN { exit !(h - l < 1) }' || fail "at $fps fps the band moves unevenly: from $lo to $hi px a frame"
  mean[$fps]="$avg"
done
# 45 fps frames are 60/45 times as long as 60 fps ones.
awk -v a="${mean[45]}" -v b="${mean[60]}" 'BEGIN { r = a / b; exit !(r > 1.3 && r < 1.37) }' ||
  fail "the movement a frame at 45 and 60 fps (${mean[45]}, ${mean[60]} px) does not stand as 60 to 45"
echo "ok"

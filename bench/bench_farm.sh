#!/usr/bin/env bash
# What splitting a capture over a Slurm farm costs and gains, on this machine: a
# one-process capture against scripts/farm-capture.sh with 2 and 4 segments on a private
# one-node Slurm (tests/support/slurm_node.sh), with where the farm's time goes (segment
# start-up, the catch-up before --from, the frames, waiting for the join, the join);
# the catch-up of a segment starting at 60 s against one starting at 0 (the intro and the
# flow scene); and the steps
# per frame at common frame rates (bench_motion). Prints figures; checks only that the
# farm's frame hashes equal the one-process capture's.
#
# Usage (as root, from anywhere): bench/bench_farm.sh [BUILD_DIR] [SECONDS] [WxH] [FPS]
#        defaults: build 10 640x360 60
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
SECONDS_LONG="${2:-10}" SIZE="${3:-640x360}" FPS="${4:-60}"
CAPTURE="$BUILD/orvi-capture"
[ -x "$CAPTURE" ] || { echo "no $CAPTURE (build it first)" >&2; exit 1; }
source "$ROOT/tests/support/xvfb.sh"
source "$ROOT/tests/support/slurm_node.sh"

WORK="$(mktemp -d)"
cleanup() { slurm_node_stop "$WORK/slurm"; xvfb_stop; rm -rf "$WORK"; }
trap cleanup EXIT
unset DISPLAY WAYLAND_DISPLAY
xvfb_start || { echo "could not start Xvfb" >&2; exit 1; }
export SDL_AUDIODRIVER=dummy
slurm_node_start "$WORK/slurm" || exit 1
ln -s "$ROOT/data" "$WORK/data"
cd "$WORK" || exit 1

now() { echo "$EPOCHREALTIME"; }
since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }'; }
TO=$(( SECONDS_LONG * 1000 ))
FRAMES=$(( (TO * FPS + 999) / 1000 ))
echo "capture of ${SECONDS_LONG} s of the intro at $SIZE, $FPS fps ($FRAMES frames), on $(nproc) cores"
echo

# 1. One process.
t="$(now)"
"$CAPTURE" --size "$SIZE" --fps "$FPS" --to "$TO" --out one.mp4 --frame-hashes one.md5 >one.out 2>one.err \
  || { cat one.err >&2; exit 1; }
one="$(since "$t")"
printf '%-28s %7s s\n' "one process" "$one"

# 2. The farm.
# rate FILE: the frames per second of orvi-capture's last progress line in FILE.
rate() { tr '\r' '\n' <"$1" | sed -n 's/^frame [0-9]*\/[0-9]*  \([0-9.]*\) fps.*/\1/p' | tail -n 1; }
for n in 2 4; do
  dir="$WORK/farm$n"
  t="$(now)"
  "$ROOT/scripts/farm-capture.sh" --workdir "$dir" --segments "$n" --size "$SIZE" --fps "$FPS" --to "$TO" \
    --out "farm$n.mp4" --root "$WORK" --capture "$CAPTURE" --wait >"farm$n.out" 2>&1 \
    || { cat "farm$n.out" "$dir/join.log" >&2; exit 1; }
  total="$(since "$t")"
  ratio="$(awk -v a="$total" -v b="$one" 'BEGIN { printf "%.2f", a / b }')"
  same="identical"; cmp -s "$dir/frames.md5" one.md5 || same="DIFFERENT"
  printf '%-28s %7s s  (%s x the one process; frame hashes %s)\n' "farm, $n segments" "$total" "$ratio" "$same"
  for k in $(seq "$n"); do
    took="$(sed -n 's/^farm-capture: segment [0-9]* took \([0-9.]*\) s$/\1/p' "$dir/seg-$k.log")"
    catchup="$(sed -n 's/.*caught up on \([0-9]*\) frames before --from in \([0-9]*\) ms$/\1 \2/p' "$dir/task-$k/log.txt")"
    count="$(awk -v k="$k" -v n="$n" -v f="$FRAMES" 'BEGIN { print int(k * f / n) - int((k - 1) * f / n) }')"
    awk -v k="$k" -v took="$took" -v c="${catchup:-0 0}" -v count="$count" -v r="$(rate "$dir/seg-$k.log")" 'BEGIN {
      split(c, cu, " "); frames = r > 0 ? count / r : 0; up = took - cu[2] / 1000 - frames
      printf "  segment %d: %6.1f s = start-up and finish %5.1f + catch-up %5.1f (%d frames) + %d frames %5.1f\n",
             k, took, up, cu[2] / 1000, cu[1], count, frames }'
  done
  sed -n 's/^farm-capture: join started \([0-9.-]*\) s after.*/  join waited for the scheduler \1 s after the last segment/p;
          s/^farm-capture: the join took \([0-9.]*\) s$/  join (stream copy + AAC): \1 s/p' "$dir/join.log"
done
echo

# 3. Catch-up: a second of capture starting at 60 s against one starting at 0, for the
# intro and for the flow scene placed over the whole timeline (its feedback picture is
# drawn at its own 512 x 512 on every caught-up frame).
mkdir -p flowdata
for entry in "$ROOT"/data/*; do ln -s "$entry" "flowdata/$(basename "$entry")"; done
rm flowdata/script.txt
sed 's/^\torvi 0 90000 1$/\tflow 0 90000 1/' "$ROOT/data/script.txt" >flowdata/script.txt
for scene in intro flow; do
  for from in 0 60000; do
    dir="c-$scene-$from"
    mkdir -p "$dir"
    if [ "$scene" = flow ]; then ln -sfn "$WORK/flowdata" "$dir/data"; else ln -sfn "$ROOT/data" "$dir/data"; fi
    t="$(now)"
    (cd "$dir" && "$CAPTURE" --size "$SIZE" --fps "$FPS" --from "$from" --to $(( from + 1000 )) --video-only \
       --out c.mp4 >c.out 2>c.err) || { cat "$dir/c.err" >&2; exit 1; }
    total="$(since "$t")"
    line="$(grep -o 'caught up on .*' "$dir/log.txt" || echo "caught up on 0 frames before --from in 0 ms")"
    awk -v scene="$scene" -v from="$from" -v total="$total" -v line="$line" 'BEGIN {
      split(line, w, " "); frames = w[4]; ms = w[9]
      printf "%-5s 1 s from %5d ms: %6.1f s in all, catch-up %d frames in %.1f s (%.2f ms a frame)\n",
             scene, from, total, frames, ms / 1000, (frames > 0 ? ms / frames : 0) }'
  done
done
echo

# 4. Motion.
"$BUILD/bench_motion"

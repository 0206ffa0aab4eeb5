#!/usr/bin/env bash
# scripts/farm-capture.sh on a real one-node Slurm cluster started here (munged,
# slurmctld, slurmd in a scratch folder): 3 segments over 3 s of the intro. The first
# run's second segment fails: the join fails with a line naming it and writes nothing.
# The rerun captures only that segment again, and the joined file is H.264 + AAC with
# the frame count of a one-process capture, key frames where the segments begin, and
# the same frame hashes. Needs root and Debian's slurm-wlm and munge: without them it
# fails (CI runs it as root), it does not skip.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$ROOT/tests/support/slurm_node.sh"
CAPTURE="$(dirname "$ORVI")/orvi-capture"
FARM="$ROOT/scripts/farm-capture.sh"
[ -x "$CAPTURE" ] || fail "no orvi-capture beside $ORVI"
command -v ffprobe >/dev/null || fail "ffprobe is missing (Debian package ffmpeg)"
missing="$(slurm_node_missing)"
[ -z "$missing" ] || fail "cannot run a Slurm node here, missing: $(echo $missing) (scripts/install-deps.sh; run as root)"

SLURM_DIR=""
stop_all() { [ -n "$SLURM_DIR" ] && slurm_node_stop "$SLURM_DIR"; cleanup; }
trap stop_all EXIT

start_xvfb
new_workdir with-data
cd "$WORK" || fail "no work directory"
SLURM_DIR="$WORK/slurm"
began=$EPOCHREALTIME
took() { awk -v a="$began" -v b="$EPOCHREALTIME" -v what="$1" 'BEGIN { printf "%s after %.1f s\n", what, b - a }'; }
slurm_node_start "$SLURM_DIR" || fail "could not start the Slurm node"
took "Slurm node idle"
export SDL_AUDIODRIVER=dummy

# A capture program whose second segment fails while the file "break-seg-2" exists.
cat >"$WORK/flaky-capture" <<SH
#!/bin/sh
case " \$* " in *" $WORK/farm/seg-2.mp4 "*) [ -e "$WORK/break-seg-2" ] && { echo "flaky-capture: broken on purpose" >&2; exit 3; } ;; esac
exec "$CAPTURE" "\$@"
SH
chmod +x "$WORK/flaky-capture"
touch "$WORK/break-seg-2"

common=(--size 160x120 --fps 30 --to 3000)
farm() {
  timeout 240 "$FARM" --workdir "$WORK/farm" --segments 3 "${common[@]}" --out "$WORK/farm.mp4" \
    --frame-hashes "$WORK/farm.md5" --root "$WORK" --capture "$WORK/flaky-capture" --wait -- --time=10 \
    >"$WORK/$1.out" 2>"$WORK/$1.err"
  RC=$?
}

# The one-process capture to compare with runs while the farm's first round runs.
timeout 240 "$CAPTURE" "${common[@]}" --out one.mp4 --frame-hashes one.md5 >one.out 2>one.err &
one_pid=$!

farm first
took "first round ended"
cat first.err
[ "$RC" != 0 ] || fail "the farm succeeded with a failing segment"
grep -qF "farm-capture: segment 2 of 3 (frames 30 to 59) failed: no seg-2.mp4; see $WORK/farm/seg-2.log" first.err \
  || fail "the failed segment is not named: $(cat first.err)"
grep -q "broken on purpose" "$WORK/farm/seg-2.log" || fail "segment 2's log lacks its error"
[ ! -e farm.mp4 ] || fail "a failed join wrote farm.mp4"
ls -A | grep -q partial && fail "a partial file was left: $(ls -A)"
[ -s farm/seg-1.mp4 ] && [ -s farm/seg-3.mp4 ] || fail "segments 1 and 3 are missing: $(ls farm)"
wait "$one_pid" || { cat one.err >&2; fail "the one-process capture failed"; }

rm -f "$WORK/break-seg-2"
before="$(stat -c %Y%N farm/seg-1.mp4 farm/seg-3.mp4)"
farm second
took "rerun ended"
cat second.err
[ "$RC" = 0 ] || fail "the rerun failed (exit $RC)"
grep -qF "farm-capture: capturing segments 2 of 3: job array" second.err || fail "the rerun did not capture segment 2 alone"
[ "$(stat -c %Y%N farm/seg-1.mp4 farm/seg-3.mp4)" = "$before" ] || fail "the rerun captured segment 1 or 3 again"
grep -qF "farm-capture: wrote $WORK/farm.mp4: 90 frames from 3 segments" second.err || fail "no closing line"

probe() { ffprobe -v error -select_streams "$1" -count_frames -show_entries "$2" -of default=nw=1 "$3"; }
video="$(probe v:0 stream=codec_name,width,height,r_frame_rate,nb_read_frames farm.mp4)"
echo "$video"
for want in codec_name=h264 width=160 height=120 r_frame_rate=30/1 nb_read_frames=90; do
  printf '%s\n' "$video" | grep -qxF "$want" || fail "joined video lacks $want"
done
[ "$(probe v:0 stream=nb_read_frames one.mp4)" = nb_read_frames=90 ] || fail "the one-process capture is not 90 frames"
audio="$(probe a:0 stream=codec_name,duration farm.mp4)"
echo "$audio"
printf '%s\n' "$audio" | grep -qxF codec_name=aac || fail "no AAC audio in the joined file"
duration="$(printf '%s\n' "$audio" | sed -n 's/^duration=//p')"
awk -v d="$duration" 'BEGIN { exit !(d > 2.9 && d < 3.1) }' || fail "the music lasts $duration s, not 3"
[ "$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 farm.mp4 | sort | tr '\n' ' ')" = "audio video " ] \
  || fail "the joined file does not hold one video and one audio stream"
# Each segment begins with a key frame: frames 0, 30 and 60 of the joined file.
keys="$(ffprobe -v error -select_streams v:0 -show_entries frame=key_frame -of default=nw=1 farm.mp4 \
        | awk -F= '$1 == "key_frame" { if ($2 == 1) print n + 0; n++ }' | tr '\n' ' ')"
for n in 0 30 60; do
  [[ " $keys" == *" $n "* ]] || fail "frame $n is no key frame (key frames: $keys)"
done

[ "$(wc -l <farm.md5)" = 90 ] || fail "the joined hashes list $(wc -l <farm.md5) frames"
cmp -s farm.md5 one.md5 || { diff farm.md5 one.md5 | head >&2; fail "the joined frame hashes differ from the one-process capture's"; }
cmp -s farm.md5 farm/frames.md5 || fail "the work folder's frames.md5 differs"
echo "ok"

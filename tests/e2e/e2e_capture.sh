#!/usr/bin/env bash
# orvi-capture: 3 s of the intro at a small size become an MP4 that ffprobe reads as
# H.264 + AAC at the asked size, rate and frame count, its log showing the music's
# spectrum read at the frames' times; two captures decode to the same
# frames; bad options, a missing encoder and a failing encoder end with a clear error
# and leave no file under the output's name.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
CAPTURE="$(dirname "$ORVI")/orvi-capture"
[ -x "$CAPTURE" ] || fail "no orvi-capture beside $ORVI"
command -v ffprobe >/dev/null || fail "ffprobe is missing (Debian package ffmpeg)"
TIMEOUT="$(command -v timeout)" # found even when a case empties PATH

start_xvfb
new_workdir with-data
cd "$WORK" || fail "no work directory"

# capture NAME ARGS...: runs the capture; sets RC, output in NAME.out and NAME.err.
capture() {
  local name="$1"; shift
  "$TIMEOUT" 300 "$CAPTURE" "$@" >"$WORK/$name.out" 2>"$WORK/$name.err"
  RC=$?
}

capture a --size 160x120 --fps 30 --to 3000 --out a.mp4
[ "$RC" = 0 ] || { cat a.err >&2; fail "capture exit code $RC"; }
grep -q "wrote a.mp4: 90 frames, 160x120 at 30 fps" a.err || { cat a.err >&2; fail "no closing line"; }
grep -q "frame 90/90 " a.err || fail "no progress line reaching 90/90"
# The music is never played but its spectrum is read at each frame's time, as a run that
# plays it reads it: nothing before the music starts, then the intro's sound.
messages="$(log_messages)"
grep -qxF "music spectrum sum at 0 ms: 0.000" <<<"$messages" || fail "no empty spectrum at 0 ms"
for t in 1000 2000; do
  sum="$(sed -n "s/^music spectrum sum at $t ms: //p" <<<"$messages")"
  [ -n "$sum" ] || fail "no spectrum sum at $t ms in the log"
  awk -v s="$sum" 'BEGIN { exit !(s > 0.01) }' || fail "the spectrum at $t ms sums to $sum"
done

probe() { ffprobe -v error -select_streams "$1" -count_frames -show_entries "$2" -of default=nw=1 a.mp4; }
video="$(probe v:0 stream=codec_name,profile,pix_fmt,width,height,r_frame_rate,nb_read_frames)"
echo "$video"
for want in codec_name=h264 profile=High pix_fmt=yuv420p width=160 height=120 r_frame_rate=30/1 \
            nb_read_frames=90; do
  printf '%s\n' "$video" | grep -qxF "$want" || fail "video stream lacks $want"
done
audio="$(probe a:0 stream=codec_name,duration)"
echo "$audio"
printf '%s\n' "$audio" | grep -qxF codec_name=aac || fail "no AAC audio stream"
duration="$(printf '%s\n' "$audio" | sed -n 's/^duration=//p')"
awk -v d="$duration" 'BEGIN { exit !(d > 2.9 && d < 3.1) }' || fail "audio lasts $duration s, not 3"

# The same span twice: the same decoded frames, and they are not all alike.
capture b --size 160x120 --fps 30 --to 3000 --out b.mp4
[ "$RC" = 0 ] || { cat b.err >&2; fail "second capture exit code $RC"; }
sums() { ffmpeg -v error -i "$1" -map 0:v:0 -f framemd5 - | grep -v '^#'; }
sums a.mp4 >a.md5; sums b.mp4 >b.md5
[ "$(wc -l <a.md5)" = 90 ] || fail "framemd5 lists $(wc -l <a.md5) frames"
cmp -s a.md5 b.md5 || fail "two captures of the same span decode to different frames"
[ "$(awk '{print $NF}' a.md5 | sort -u | wc -l)" -gt 10 ] || fail "the frames hardly change"

# Bad options: exit code 2 and the reason.
capture bad --fps 0
[ "$RC" = 2 ] || fail "bad --fps: exit code $RC"
grep -qF 'orvi-capture: --fps: "0" is not a whole number from 1 to 240' bad.err || fail "bad --fps: $(cat bad.err)"

# No encoder to be found: in PATH, or named by --encoder.
PATH=/nonexistent capture noenc --to 500 --out c.mp4
[ "$RC" = 1 ] || fail "missing encoder: exit code $RC"
grep -qF 'cannot find the encoder "ffmpeg": install Debian'"'"'s ffmpeg package, or name the program with --encoder' noenc.err \
  || fail "missing encoder: $(cat noenc.err)"
capture noenc2 --to 500 --out c.mp4 --encoder "$WORK/no/ffmpeg"
[ "$RC" = 1 ] || fail "missing --encoder: exit code $RC"
grep -qF "cannot find the encoder \"$WORK/no/ffmpeg\"" noenc2.err || fail "missing --encoder: $(cat noenc2.err)"

# An encoder that writes half a file and fails: nothing under the output's name nor the
# hash file's, no partial file left behind.
cat >"$WORK/broken-ffmpeg" <<'SH'
#!/bin/sh
for last; do :; done
head -c 1000 >"$last"
echo "broken-ffmpeg: disk full" >&2
exit 1
SH
chmod +x "$WORK/broken-ffmpeg"
capture broken --size 160x120 --to 2000 --out c.mp4 --frame-hashes c.md5 --encoder "$WORK/broken-ffmpeg"
[ "$RC" = 1 ] || fail "failing encoder: exit code $RC"
grep -q "orvi-capture: capture failed: .*; nothing written to c.mp4" broken.err || fail "failing encoder: $(cat broken.err)"
[ ! -e c.mp4 ] || fail "a failed capture left c.mp4"
[ ! -e c.md5 ] || fail "a failed capture left its frame hashes c.md5"
ls -A | grep -q partial && fail "a partial file was left: $(ls -A)"
echo "ok"

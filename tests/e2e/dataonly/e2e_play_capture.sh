#!/usr/bin/env bash
# orvi-play --capture renders a folder made by new-production.sh --data-only to an MP4
# with its music (H.264 + AAC at the asked size, rate and length), the relative --out
# taken from the starting folder. Its scene replaced by two passes and a feedback frame:
#   pass a.frag -> target a:  red = time * 0.2 (s)
#   pass b.frag -> target b:  red = a * 0.5 + 0.25, green = beat_main (reads tex_a)
#   rings.frag over the frame: red and green of tex_b, blue = previous blue + 8/255
# each decoded frame is what that computation says for its time (frame n at n * 1000 / 30
# ms; the blue counts the frames drawn, so it is 8 * (n + 1)).
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib_dataonly.sh"
command -v ffprobe >/dev/null || fail "ffprobe is missing (Debian package ffmpeg)"

start_xvfb
new_dataonly_folder
cat >>"$WORK/data/script.txt" <<'SCRIPT'

rendertarget a
{
	width = 64
	height = 64
}

rendertarget b
{
	width = 64
	height = 64
}

shaderscene rings
{
	pass = a.frag a
	pass = b.frag b
	shader = rings.frag
}
SCRIPT
cat >"$WORK/data/shaders/a.frag" <<'GLSL'
uniform float time;
void main() { gl_FragColor = vec4(time * 0.2, 0.0, 0.0, 1.0); }
GLSL
cat >"$WORK/data/shaders/b.frag" <<'GLSL'
#version 330 core
uniform sampler2D tex_a;
uniform float beat_main;
in vec2 coord;
out vec4 colour;
void main() { colour = vec4(texture(tex_a, coord).r * 0.5 + 0.25, beat_main, 0.0, 1.0); }
GLSL
cat >"$WORK/data/shaders/rings.frag" <<'GLSL'
#version 300 es
precision mediump float;
uniform sampler2D tex_b;
uniform sampler2D previous;
in vec2 coord;
out vec4 colour;
void main()
{
    vec4 b = texture(tex_b, vec2(0.5));
    colour = vec4(b.r, b.g, min(texture(previous, coord).b + 8.0 / 255.0, 1.0), 1.0);
}
GLSL

mkdir -p "$SCRATCH/out"
cd "$SCRATCH/out" || fail "no output folder"
timeout 300 "$ORVI" --capture --size 160x120 --fps 30 --to 1000 --out show.mp4 "$WORK" >capture.out 2>capture.err
RC=$?
[ "$RC" = 0 ] || { cat capture.err >&2; fail "capture exit code $RC"; }
[ -f show.mp4 ] || fail "no show.mp4 in the starting folder"
expect_not_in_log "shader scene rings: render target a has no texture; its pass is skipped"
log_messages | grep -q "did not build" && fail "a shader did not build"

probe() { ffprobe -v error -select_streams "$1" -count_frames -show_entries "$2" -of default=nw=1 show.mp4; }
video="$(probe v:0 stream=codec_name,width,height,r_frame_rate,nb_read_frames)"
echo "$video"
for want in codec_name=h264 width=160 height=120 r_frame_rate=30/1 nb_read_frames=30; do
  printf '%s\n' "$video" | grep -qxF "$want" || fail "video stream lacks $want"
done
audio="$(probe a:0 stream=codec_name,duration)"
echo "$audio"
printf '%s\n' "$audio" | grep -qxF codec_name=aac || fail "no AAC audio stream"
duration="$(printf '%s\n' "$audio" | sed -n 's/^duration=//p')"
awk -v d="$duration" 'BEGIN { exit !(d > 0.9 && d < 1.1) }' || fail "audio lasts $duration s, not 1"
# The music is heard: the audio is not silent.
volume="$(ffmpeg -v info -i show.mp4 -af volumedetect -vn -f null - 2>&1 | sed -n 's/.*max_volume: \(-*[0-9.]*\) dB.*/\1/p')"
echo "max volume $volume dB"
awk -v v="$volume" 'BEGIN { exit !(v != "" && v > -40) }' || fail "the audio is silent ($volume dB)"

# frame N: the mean R G B of decoded frame N.
frame_mean() {
  ffmpeg -v error -i show.mp4 -vf "select=eq(n\,$1)" -vframes 1 -f rawvideo -pix_fmt rgb24 - |
    od -An -v -tu1 | awk '{for (i = 1; i <= NF; i++) { s[(n % 3)] += $i; n++ }} END { p = n / 3; printf "%.1f %.1f %.1f\n", s[0] / p, s[1] / p, s[2] / p }'
}
reference() { # N: R G B of frame N
  awk -v n="$1" 'function q(x) { return int(x * 255 + 0.5) / 255 }
    BEGIN { t = int(n * 1000 / 30); a = q(t / 1000 * 0.2); b = q(a * 0.5 + 0.25)
            x = t / 500; f = x - int(x); blue = 8 * (n + 1); if (blue > 255) blue = 255
            printf "%.1f %.1f %.1f\n", b * 255, q(1 - f) * 255, blue }'
}
for n in 5 12 20 29; do
  read -r r g b <<<"$(frame_mean "$n")"
  read -r er eg eb <<<"$(reference "$n")"
  echo "frame $n: read $r $g $b, reference $er $eg $eb"
  close_to "$r" "$er" 5 || fail "frame $n: red $r, the passes say $er"
  close_to "$g" "$eg" 5 || fail "frame $n: green $g, the beat says $eg"
  close_to "$b" "$eb" 5 || fail "frame $n: blue $b, the feedback says $eb"
done
echo "ok"

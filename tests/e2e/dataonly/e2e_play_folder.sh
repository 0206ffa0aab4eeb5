#!/usr/bin/env bash
# A folder made by scripts/new-production.sh --data-only plays in orvi-play, started
# from elsewhere with the folder as its argument: the dialog carries the folder's name,
# the script's shader scene is made and draws (its rings after the fade-in). A flat
# shader saved over the scene's (reload on save) shows the beat's phase in red and the
# sync track rings:bright in green: read back at two paused times, each channel is what
# the beat (120 BPM: 1 - frac(t / 500)) and the track (0 at 0 s to 1 at 16 s) say.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib_dataonly.sh"
need_tool GRAB grab_screen

start_xvfb
new_dataonly_folder
start_player
expect_in_order "loading script data/script.txt" "added scene \"rings\" to the demo" "starting demo now!"
expect_not_in_log "timeline entry for scene \"rings\" at [0,16000] is skipped: no such scene"

# The rings, blue on black, once faded in.
pause_at 2500
rings="$(grab_window rings)"
echo "rings at $PAUSED: $rings"
[ "$(field "$rings" colours)" -gt 20 ] || fail "the scene draws no rings: $rings"
read -r r g b <<<"$(mean_of "$rings")"
close_to "$b" 0 20 && fail "the rings are not blue: $rings"
resume

# The flat shader: red = beat phase, green = the track.
cat >"$WORK/data/shaders/.rings.frag.new" <<'GLSL'
uniform float beat_main;
uniform float track_rings_bright;
void main()
{
    gl_FragColor = vec4(beat_main, track_rings_bright, 0.0, 1.0);
}
GLSL
mv -f "$WORK/data/shaders/.rings.frag.new" "$WORK/data/shaders/rings.frag"
wait_log "file saved, reloading data/shaders/rings.frag" 30 || fail "the saved shader was not reloaded"

expected() { # MS: "R G" as 0..255
  awk -v t="$1" 'BEGIN { x = t / 500; f = x - int(x); printf "%.1f %.1f\n", (1 - f) * 255, (t / 16000) * 255 }'
}
check_at() { # MS: pauses there and compares
  pause_at "$1"
  local shot er eg
  shot="$(grab_window "flat_$1")"
  read -r r g b <<<"$(mean_of "$shot")"
  read -r er eg <<<"$(expected "$PAUSED")"
  echo "at $PAUSED ms: read $r $g $b, expected $er $eg 0"
  close_to "$r" "$er" 4 || fail "at $PAUSED ms red is $r, the beat's phase says $er"
  close_to "$g" "$eg" 4 || fail "at $PAUSED ms green is $g, the track says $eg"
  close_to "$b" 0 1 || fail "blue is $b"
  [ "$(field "$shot" colours)" -le 2 ] || fail "the flat shader is not flat: $shot"
  resume
}
check_at 5100
first="$PAUSED"
check_at 9350
[ "$PAUSED" != "$first" ] || fail "the two reads were at one time"

press '^time = ' Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
echo "ok"

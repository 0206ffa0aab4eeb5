#!/usr/bin/env bash
# A shader scene's shader saved with an error while the folder plays: the log names the
# file and the line of the error and says the last good program stays; the screen shows
# the same line in the corner; the picture (paused, read back below the corner) is the
# last good one. Saved fixed, the new program draws and the line is gone.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib_dataonly.sh"
need_tool GRAB grab_screen

start_xvfb
new_dataonly_folder
start_player
pause_at 3000
window_region() { # NAME X Y W H: a part of the demo window read back
  local geometry
  geometry="$(timeout 10 xdotool search --onlyvisible --name '^time = ' getwindowgeometry --shell 2>/dev/null | head -n 5)"
  eval "$geometry"
  "$GRAB" --region $(( X + $2 )) $(( Y + $3 )) "$4" "$5" --near 255 255 255 60 --png "$WORK/$1.png"
}
good="$(window_region good 0 200 1280 824)"
corner_before="$(window_region corner_before 0 0 1280 60)"
echo "good: $good"

# The error on a known line: the template's shader and one line that is not GLSL.
lines="$(wc -l <"$WORK/data/shaders/rings.frag")"
bad_line=$(( lines + 1 ))
{ cat "$WORK/data/shaders/rings.frag"; echo "this is not GLSL;"; } >"$WORK/data/shaders/.rings.frag.new"
mv -f "$WORK/data/shaders/.rings.frag.new" "$WORK/data/shaders/rings.frag"
wait_log "data/shaders/rings.frag did not build, the last good program stays" 30 ||
  fail "the failed build was not logged"
log_messages | grep -qE "^data/shaders/rings\.frag:$bad_line: error" ||
  fail "no log line names data/shaders/rings.frag:$bad_line as the error"

# Still paused at the same time: the same picture below the corner, and the line in it.
wait_for_corner() {
  local i shot
  for i in $(seq 40); do
    shot="$(window_region corner_after 0 0 1280 60)"
    [ "$(field "$shot" near)" -gt "$(field "$corner_before" near)" ] && { echo "$shot"; return 0; }
    sleep 0.25
  done
  echo "$shot"
  return 1
}
corner="$(wait_for_corner)" || fail "the error line is not on the screen: $corner (before: $corner_before)"
kept="$(window_region kept 0 200 1280 824)"
echo "kept: $kept"
read -r r1 g1 b1 <<<"$(mean_of "$good")"
read -r r2 g2 b2 <<<"$(mean_of "$kept")"
close_to "$r1" "$r2" 1 && close_to "$g1" "$g2" 1 && close_to "$b1" "$b2" 1 ||
  fail "the picture changed with the broken shader: $good / $kept"
[ "$(field "$kept" colours)" -gt 20 ] || fail "the kept picture is flat: $kept"

# Fixed: a flat green program draws, the line goes.
cat >"$WORK/data/shaders/.rings.frag.new" <<'GLSL'
void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }
GLSL
mv -f "$WORK/data/shaders/.rings.frag.new" "$WORK/data/shaders/rings.frag"
for i in $(seq 40); do
  fixed="$(window_region fixed 0 0 1280 1024)"
  read -r r g b <<<"$(mean_of "$fixed")"
  close_to "$g" 255 2 && break
  sleep 0.25
done
echo "fixed: $fixed"
close_to "$g" 255 2 && close_to "$r" 0 2 || fail "the fixed shader does not draw green: $fixed"
[ "$(log_messages | grep -c "did not build")" = 1 ] || fail "the fixed shader was refused"

press '^time = ' Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
echo "ok"

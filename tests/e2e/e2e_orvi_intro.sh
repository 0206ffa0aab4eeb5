#!/usr/bin/env bash
# The intro with its real data: it starts, jumps to the finale with J, and a frame read
# back from the screen shows the plasma, photographs and the scroller; the log names no
# missing picture, shader, font, parameter or event.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
GRAB="$(dirname "$ORVI")/grab_screen"
[ -x "$GRAB" ] || fail "grab_screen not built next to orvi"

start_xvfb
new_workdir with-data
start_app
press '^Orvi Velunor$' Return
wait_started
# J jumps to the finale; a key sent before the window has the focus is lost, so it is
# sent again until the caption shows the jump.
clock() { timeout 5 xdotool search --onlyvisible --name '^time = ' getwindowname 2>/dev/null | sed -n 's/^time = \([0-9]*\).*/\1/p' | head -n 1; }
for attempt in 1 2 3 4 5; do
  press '^time = ' j
  sleep 1
  now="$(clock)"
  [ -n "$now" ] && [ "$now" -ge 64000 ] && break
done
[ -n "$now" ] && [ "$now" -ge 64000 ] || fail "the J key did not jump to the finale (clock $now)"
sleep 3

# The window's place on the screen, and the frame inside it.
geometry="$(timeout 10 xdotool search --onlyvisible --name '^time = ' getwindowgeometry --shell 2>/dev/null | head -n 5)"
eval "$geometry"
[ -n "${WIDTH:-}" ] || fail "no window found"
shot="$WORK/frame.png"
whole="$("$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --png "$shot")" || fail "grab failed"
# The band spans about 14% to 26% of the height from the top; the scroller's white glyphs
# run along its top edge.
band="$("$GRAB" --region "$X" $(( Y + HEIGHT * 13 / 100 )) "$WIDTH" $(( HEIGHT * 14 / 100 )) --near 255 255 255 40)"
# The photographs' cream paper frames, wherever they drift (the white text is too blue).
paper="$("$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --near 240 234 220 24)"
press '^time = ' Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
echo "frame: $whole"; echo "band: $band"; echo "paper: $paper"

field() { printf '%s\n' "$1" | awk -v k="$2" '{for (i = 1; i < NF; i++) if ($i == k) print $(i + 1)}'; }
keep_shot() { cp "$shot" "${TMPDIR:-/tmp}/e2e_orvi_intro_frame.png" 2>/dev/null; fail "$1 (frame kept in ${TMPDIR:-/tmp}/e2e_orvi_intro_frame.png)"; }
[ "$(field "$whole" colours)" -gt 2000 ] || keep_shot "the frame is flat"
awk -v s="$(field "$whole" stddev)" 'BEGIN { exit !(s > 20) }' || keep_shot "the frame has no contrast"
awk -v r="$(field "$whole" mean)" 'BEGIN { exit !(r > 25) }' || keep_shot "no plasma: the frame is black"
[ "$(field "$band" near)" -gt 150 ] || keep_shot "no scroller text on the band"
[ "$(field "$paper" near)" -gt 300 ] || keep_shot "no photographs"

expect_in_order "starting demo now!" "demo stopped!" "demo quitting.."
for pattern in "trying to get " "Cannot find " "trying to bind texture " "loading image " "non-image file " \
               "Cannot open shader source file " "cannot open font description " "Cannot load sound stream " \
               "!! parse error" "is skipped: no such scene" "OpenGL error! "; do
  if log_messages | grep -qF -- "$pattern"; then fail "log has a line with '$pattern'"; fi
done
echo "ok"

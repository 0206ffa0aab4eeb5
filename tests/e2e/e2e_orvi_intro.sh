#!/usr/bin/env bash
# The intro with its real data: it starts, jumps to the finale with J, and a frame read
# back from the screen shows the plasma, photographs and the scroller; the log names no
# missing picture, shader, font, parameter or event.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
need_tool GRAB grab_screen

start_demo
# J jumps to the finale; a key sent before the window has the focus is lost, so it is
# sent again until the caption shows the jump.
# wait_clock MIN SECONDS: polls the caption until its time is at least MIN.
wait_clock() {
  local i
  for i in $(seq $(( $2 * 10 ))); do
    now="$(clock)"
    [ -n "$now" ] && [ "$now" -ge "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
now=""
for attempt in 1 2 3 4 5; do
  press '^time = ' j
  wait_clock 64000 10 && break
done
[ -n "$now" ] && [ "$now" -ge 64000 ] || fail "the J key did not jump to the finale (clock $now)"

# The window's place on the screen, and the frame inside it.
geometry="$(timeout 10 xdotool search --onlyvisible --name '^time = ' getwindowgeometry --shell 2>/dev/null | head -n 5)"
eval "$geometry"
[ -n "${WIDTH:-}" ] || fail "no window found"
shot="$WORK/frame.png"
keep_shot() { cp "$shot" "${TMPDIR:-/tmp}/e2e_orvi_intro_frame.png" 2>/dev/null; fail "$1 (frame kept in ${TMPDIR:-/tmp}/e2e_orvi_intro_frame.png)"; }

# judge: grabs the frame and sets PROBLEM to what it lacks (empty when it shows all).
# The band spans about 14% to 26% of the height from the top; the scroller's white glyphs
# run along its top edge. The photographs' cream paper frames are found wherever they
# drift (the white text is too blue).
judge() {
  PROBLEM=""
  whole="$("$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --png "$shot")" || { PROBLEM="grab failed"; return; }
  band="$("$GRAB" --region "$X" $(( Y + HEIGHT * 13 / 100 )) "$WIDTH" $(( HEIGHT * 14 / 100 )) --near 255 255 255 40)"
  paper="$("$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --near 240 234 220 24)"
  if [ "$(field "$whole" colours)" -le 2000 ]; then PROBLEM="the frame is flat"
  elif ! awk -v s="$(field "$whole" stddev)" 'BEGIN { exit !(s > 20) }'; then PROBLEM="the frame has no contrast"
  elif ! awk -v r="$(field "$whole" mean)" 'BEGIN { exit !(r > 25) }'; then PROBLEM="no plasma: the frame is black"
  elif [ "$(field "$band" near)" -le 150 ]; then PROBLEM="no scroller text on the band"
  elif [ "$(field "$paper" near)" -le 300 ]; then PROBLEM="no photographs"
  fi
}

# The scroller's text fades in over its first 200 drawn frames, however long they take:
# the frame is judged again until it shows every layer, while the greetings still run
# (J again once the caption nears their end).
PROBLEM="not judged"
deadline=$(( SECONDS + 60 ))
while [ "$SECONDS" -lt "$deadline" ]; do
  judge
  [ -z "$PROBLEM" ] && break
  now="$(clock)"
  [ -n "$now" ] && [ "$now" -ge 82000 ] && press '^time = ' j
  sleep 0.1
done
echo "frame: $whole"; echo "band: $band"; echo "paper: $paper"; echo "clock: $(clock)"
[ -z "$PROBLEM" ] || keep_shot "$PROBLEM"
press '^time = ' Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"

expect_in_order "starting demo now!" "demo stopped!" "demo quitting.."
for pattern in "trying to get " "Cannot find " "trying to bind texture " "loading image " "non-image file " \
               "Cannot open shader source file " "cannot open font description " "Cannot load sound stream " \
               "!! parse error" "is skipped: no such scene" "OpenGL error! "; do
  if grep -qF -- "$pattern" <<<"$(log_messages)"; then fail "log has a line with '$pattern'"; fi
done
echo "ok"

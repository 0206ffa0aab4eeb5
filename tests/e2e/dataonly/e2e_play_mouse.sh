#!/usr/bin/env bash
# The mouse uniform in developer mode, end to end: the folder's shader draws the mouse
# flat over the frame (red = x / width, green = y / height from the bottom left, blue =
# 0.6 with the left button down plus 0.4 with the right). The pointer moved by xdotool to
# points of the window, and each button pressed and let go, the frame read back follows:
# each case waits until the picture shows what the pointer says.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib_dataonly.sh"
need_tool GRAB grab_screen

start_xvfb
new_dataonly_folder
cat >"$WORK/data/shaders/rings.frag" <<'GLSL'
uniform vec4 mouse;
uniform vec2 resolution;
void main()
{
    gl_FragColor = vec4(mouse.x / resolution.x, mouse.y / resolution.y, mouse.z * 0.6 + mouse.w * 0.4, 1.0);
}
GLSL
start_player
focus_demo_window
window_geometry

# wait_picture R G B WHAT: waits until the frame's mean colour is R G B (each within 3, a
# pixel and rounding) and flat; fails naming WHAT with the last read.
wait_picture() {
  local shot="" r g b i
  for i in $(seq 100); do
    shot="$(grab_window mouse)"
    read -r r g b <<<"$(mean_of "$shot")"
    if close_to "$r" "$1" 3 && close_to "$g" "$2" 3 && close_to "$b" "$3" 3 &&
       [ "$(field "$shot" colours)" -le 2 ]; then
      echo "$4: read $r $g $b"
      return 0
    fi
    [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null && fail "the player ended"
    sleep 0.2
  done
  fail "$4: the frame is $shot, the mouse says $1 $2 $3"
}

# The pointer at points of the window (X, Y from its top left): red and green as the
# shader's mouse.xy, y counted from the bottom.
for point in "1 4 1 4" "3 4 1 2" "1 2 7 8" "7 8 1 8"; do
  read -r xn xd yn yd <<<"$point"
  px=$(( WIDTH * xn / xd )); py=$(( HEIGHT * yn / yd ))
  timeout 10 xdotool mousemove --window "$WIN" "$px" "$py" || fail "xdotool could not move the pointer"
  read -r er eg <<<"$(awk -v x="$px" -v y="$py" -v w="$WIDTH" -v h="$HEIGHT" \
    'BEGIN { printf "%.1f %.1f\n", x / w * 255, (h - y) / h * 255 }')"
  wait_picture "$er" "$eg" 0 "pointer at $px,$py of ${WIDTH}x${HEIGHT}"
done

# The buttons, held as a person holds them, then let go; the pointer stays where it was.
for case in "1 153" "3 102"; do
  read -r button blue <<<"$case"
  timeout 10 xdotool mousedown "$button" || fail "xdotool could not press button $button"
  wait_picture "$er" "$eg" "$blue" "button $button down"
  timeout 10 xdotool mouseup "$button" || fail "xdotool could not let button $button go"
  wait_picture "$er" "$eg" 0 "button $button up"
done

tap "$WIN" Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
echo "ok"

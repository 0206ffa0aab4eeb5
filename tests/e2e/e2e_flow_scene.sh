#!/usr/bin/env bash
# A script that places the "flow" scene instead of the intro: the program loads the
# meshes, runs the feedback effect over the lit heart, and a frame read back from the
# screen is neither black nor flat; the log names no missing resource. Then the shipped
# intro: its log has the mesh lines too.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
GRAB="$(dirname "$ORVI")/grab_screen"
[ -x "$GRAB" ] || fail "grab_screen not built next to orvi"

field() { printf '%s\n' "$1" | awk -v k="$2" '{for (i = 1; i < NF; i++) if ($i == k) print $(i + 1)}'; }
mesh_lines=("Parsing mesh data/meshes/cube.obj" "  mesh contains 36 vertices and 12 triangles"
            "Parsing mesh data/meshes/heart.obj" "  mesh contains 5760 vertices and 1920 triangles")

start_xvfb
new_workdir with-data
sed -i 's/^\torvi 0 90000 1$/\tflow 0 90000 1/' "$WORK/data/script.txt"
grep -q $'^\tflow 0 90000 1$' "$WORK/data/script.txt" || fail "could not place flow in the script"
start_app
press '^Orvi Velunor$' Return
wait_started

# The first frames are the seeded target; wait until the picture has structure.
shot="$WORK/frame.png"
whole=""
for attempt in $(seq 60); do
  geometry="$(timeout 10 xdotool search --onlyvisible --name '^time = ' getwindowgeometry --shell 2>/dev/null | head -n 5)"
  eval "$geometry"
  if [ -n "${WIDTH:-}" ]; then
    whole="$("$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --png "$shot")" || fail "grab failed"
    [ "$(field "$whole" colours)" -gt 1000 ] && awk -v s="$(field "$whole" stddev)" 'BEGIN { exit !(s > 15) }' && break
  fi
  sleep 0.5
done
press '^time = ' Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
echo "frame: $whole"
keep_shot() { cp "$shot" "${TMPDIR:-/tmp}/e2e_flow_scene_frame.png" 2>/dev/null; fail "$1 (frame kept in ${TMPDIR:-/tmp}/e2e_flow_scene_frame.png)"; }
[ -n "$whole" ] || fail "no frame grabbed"
[ "$(field "$whole" colours)" -gt 1000 ] || keep_shot "the frame is flat"
awk -v s="$(field "$whole" stddev)" 'BEGIN { exit !(s > 15) }' || keep_shot "the frame has no contrast"
awk -v l="$(field "$whole" luma)" 'BEGIN { exit !(l > 10) }' || keep_shot "the frame is black"

expect_in_order "created a timeline entry for scene \"flow\" at [0,90000]" "${mesh_lines[@]}" \
  "added scene \"flow\" to the demo" "shader #0: feedback" "starting demo now!" "demo quitting.."
for pattern in "trying to get " "Cannot find " "trying to bind texture " "loading image " "non-image file " \
               "non-mesh or material file " "Could not open file " "Cannot open shader source file " \
               "can't load " "!! parse error" "is skipped: no such scene" "OpenGL error! " \
               "Trying to create a VBO" "trying to render a VBO" "Trying to bind texture "; do
  if log_messages | grep -qF -- "$pattern"; then fail "log has a line with '$pattern'"; fi
done
# The feedback target was drawn through: the effect's textures were all used.
for name in feedback_0 feedbackflow kohina1.png kohina2.png kohina3.png cau_001.jpg cau_002.jpg; do
  if log_messages | grep -qxF -- "  unused texture: $name"; then fail "$name was never used"; fi
done

# The shipped intro loads the same meshes.
rm -f "$WORK/log.txt"
cp "$ROOT/data/script.txt" "$WORK/data/script.txt"
start_app
press '^Orvi Velunor$' Return
wait_started
press '^time = ' Escape
wait_app 60
[ "$RC" = 0 ] || fail "intro exit code $RC"
expect_in_order "created a timeline entry for scene \"orvi\" at [0,90000]" "${mesh_lines[@]}" \
  "added scene \"orvi\" to the demo" "added scene \"flow\" to the demo" "starting demo now!" "demo quitting.."
echo "ok"

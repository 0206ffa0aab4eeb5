#!/usr/bin/env bash
# Reload on save in developer mode: a parameter line of data/script.txt saved by rename
# reloads the script with no key pressed; a plasma shader saved with an error logs the
# error and the old program goes on drawing (frame read back); saved fixed, the new
# program draws. F3 reloads a picture whose file changed.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
need_tool GRAB grab_screen

start_demo
expect_in_order "watching data/script.txt, data/shaders/ and data/graphics/ for saved files"

# wait_clock MS: until the caption's clock reaches MS (frames are being drawn).
wait_clock() {
  local i now
  for i in $(seq 600); do
    now="$(clock)"
    [ -n "$now" ] && [ "$now" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "the clock did not reach $1 ms (at '$now')"
}
# wait_log_count LINE N: until LINE is in the log N times.
wait_log_count() {
  local i
  for i in $(seq 300); do
    [ "$(log_messages | grep -cxF -- "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
  fail "log does not show '$1' $2 times"
}
# save FILE: moves FILE.new over FILE, as editors save.
save() { mv -f "$WORK/$1.new" "$WORK/$1"; }
grab() {
  local geometry
  geometry="$(timeout 10 xdotool search --onlyvisible --name '^time = ' getwindowgeometry --shell 2>/dev/null | head -n 5)"
  eval "$geometry"
  [ -n "${WIDTH:-}" ] || fail "no window found"
  "$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --near 0 255 0 12 --png "$WORK/$1.png" || fail "grab failed"
}
# The plasma has faded in by 4 s.
wait_clock 4500

# A parameter changed and saved by rename (through a hidden temporary file).
sed 's/^\tfloat shadowalpha = 0.55$/\tfloat shadowalpha = 0.4/' "$WORK/data/script.txt" >"$WORK/data/.script.txt.tmp"
grep -q "shadowalpha = 0.4" "$WORK/data/.script.txt.tmp" || fail "the parameter line was not found"
mv "$WORK/data/.script.txt.tmp" "$WORK/data/script.txt"
wait_log_count "file saved, reloading data/script.txt" 1
expect_in_order "starting demo now!" "file saved, reloading data/script.txt" "loading script data/script.txt" "Parsing done!"

# The plasma shader saved with an error: the error is logged, the old program draws on.
before="$(grab before)"
cp "$WORK/data/shaders/plasma.fs" "$WORK/plasma.fs.good"
{ cat "$WORK/plasma.fs.good"; echo "this is not GLSL;"; } >"$WORK/data/shaders/plasma.fs.new"
save data/shaders/plasma.fs
wait_log_count "shader plasma did not build, the last good program stays" 1
log_messages | grep -qxF "output from fragment shader:" || fail "the compiler's output was not logged"
now="$(clock)"; wait_clock $(( now + 500 ))
broken="$(grab broken)"
echo "before: $before"; echo "broken: $broken"
[ "$(field "$broken" colours)" -gt 300 ] || fail "with the broken shader the frame is flat: $broken"
[ "$(field "$broken" near)" = 0 ] || fail "green before the fixed shader: $broken"
# Still the purple plasma: red well above green, as before the save.
purple() { printf '%s\n' "$1" | awk '{for (i = 1; i < NF; i++) if ($i == "mean") exit !($(i + 1) > $(i + 2) + 30)}'; }
purple "$before" || fail "no plasma before the save: $before"
purple "$broken" || fail "the plasma is gone with the broken shader: $broken"

# Fixed again, as a flat green: the new program draws.
cat >"$WORK/data/shaders/plasma.fs.new" <<'GLSL'
uniform float effecttime;
uniform float fadein;
void main()
{
    gl_FragColor = vec4(effecttime * 0.001, clamp(fadein, 0.0, 1.0), 0.0, 1.0);
}
GLSL
save data/shaders/plasma.fs
wait_log_count "file saved, reloading data/shaders/plasma.fs" 2
now="$(clock)"; wait_clock $(( now + 500 ))
fixed="$(grab fixed)"
echo "fixed: $fixed"
size=$(( $(field "$fixed" size) * $(printf '%s\n' "$fixed" | awk '{print $3}') ))
[ "$(field "$fixed" near)" -gt $(( size / 4 )) ] || fail "the fixed shader does not draw green: $fixed"
[ "$(log_messages | grep -c "shader plasma did not build")" = 1 ] || fail "the fixed shader was refused"

# F3: a picture whose file changed without a save the watcher reports (only its time
# set, no write) is reloaded by the key. A key sent before the window has the focus is
# lost, so it is pressed again until the log shows the reload (a second press finds
# nothing changed).
touch -c -d '+1 hour' "$WORK/data/graphics/hearts1.png"
id="$(find_window 30 --name '^time = ')"
[ -n "$id" ] || fail "no window for F3"
for attempt in 1 2 3 4 5; do
  # As a person presses it; straight to the window where its focus cannot be set.
  target=""
  timeout 10 xdotool windowfocus --sync "$id" >/dev/null 2>&1 || target="--window $id"
  timeout 10 xdotool keydown $target F3; sleep 0.5; timeout 10 xdotool keyup $target F3
  for i in $(seq 30); do
    log_messages | grep -qxF "reloaded data/graphics/hearts1.png" && break 2
    sleep 0.1
  done
done
wait_log_count "reloaded data/graphics/hearts1.png" 1
expect_not_in_log "file saved, reloading data/graphics/hearts1.png"
[ "$(log_messages | grep -c '^reloaded ')" = 1 ] || fail "F3 reloaded more than the changed picture"

press '^time = ' Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
echo "ok"

#!/usr/bin/env bash
# The intro with a sync editor: a stand-in editor (fake_sync_editor, a TCP server speaking
# the editor's side) is named in the script. The demo connects and asks for its orvi:
# parameter tracks, each once; PAUSE stops the caption's time and SET_ROW moves it; a key on
# orvi:scrollerspeed moves the scroller as that parameter does (read back from the screen);
# SAVE_TRACKS writes track files that a fresh run without the editor reads and shows the
# same frame with; garbage from the editor closes the connection with one line while the
# demo plays on, and it connects again once the editor is back.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/sync_editor_lib.sh"
GRAB="$BIN/grab_screen"
[ -x "$GRAB" ] || fail "grab_screen not built next to orvi"

start_xvfb
new_workdir with-data
# The frame at 7.5 s must depend on the time and the tracks alone: no photographs or
# particles yet (their spawns are random), and a still background (the plasma follows the
# scene's progress, which a paused demo does not update).
sed -i -E '/^event (photostart|particlestart)$/,/^}$/ s/^\ttime = [0-9]+/\ttime = 80000/' "$WORK/data/script.txt"
cat >"$WORK/data/shaders/plasma.fs" <<'SHADER'
uniform float effecttime;
uniform float fadein;
varying vec2 plasmaCoord;
void main()
{
    // A still gradient; the uniforms stay in use (step is 1 for every value they take).
    vec3 colour = mix(vec3(0.16, 0.03, 0.24), vec3(0.46, 0.07, 0.36), plasmaCoord.y);
    gl_FragColor = vec4(colour * step(-1.0, effecttime) * step(-1.0, fadein), 1.0);
}
SHADER
sed -i -E 's/^\tjumptime = [0-9]+/\tjumptime = 7500/' "$WORK/data/script.txt"
grep -q "jumptime = 7500" "$WORK/data/script.txt" || fail "could not set the jump time"
cp "$WORK/data/script.txt" "$WORK/script_without_editor.txt"

# The editor first: the script names its port.
start_editor
name_editor_in_script

echo "$(date +%T) starting the demo with the editor"
start_demo_with_editor
win="$WIN"

# Connected; every orvi: parameter track asked for (the editor may take the requests in
# more than one read), none twice.
for name in scrollspeed scrollerspeed photoaddinterval shadowalpha particleaddinterval; do
  wait_event "^track [0-9]+ orvi:$name$" 30
done
dupes="$(sed -nE 's/^track [0-9]+ //p' "$EVENTS" | sort | uniq -d)"
[ -z "$dupes" ] || fail "tracks asked for twice on one connection: $dupes"
# Playing, the demo tells the editor its row.
wait_event '^row [0-9]+$' 30

# PAUSE stops the clock (once the scroller has run far enough to fill the band), SET_ROW
# moves it: row 120 at 120 BPM and 8 rows a beat is 7.5 s.
echo "$(date +%T) pausing and seeking"
wait_caption_time "$win" 2500
editor pause 1
still_time "$win" >/dev/null
editor row 120
wait_caption_at "$win" 7500 30
sleep 1
[ "$(caption_time "$win")" = 7500 ] || fail "the paused clock moved on to $(caption_time "$win")"

# The frame: the band's glyphs in its left two thirds and at its right end.
eval "$(timeout 10 xdotool getwindowgeometry --shell "$win" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
[ -n "${WIDTH:-}" ] || fail "no window geometry"
field() { printf '%s\n' "$1" | awk -v k="$2" '{for (i = 1; i < NF; i++) if ($i == k) print $(i + 1)}'; }
band_y=$(( Y + HEIGHT * 13 / 100 )); band_h=$(( HEIGHT * 14 / 100 ))
left_glyphs() { field "$("$GRAB" --region "$X" "$band_y" $(( WIDTH * 2 / 3 )) "$band_h" --near 255 255 255 40)" near; }
right_glyphs() { field "$("$GRAB" --region $(( X + WIDTH * 88 / 100 )) "$band_y" $(( WIDTH * 11 / 100 )) "$band_h" --near 255 255 255 40)" near; }
# settled_frame: the window's figures (mean, spread, colours, near-white pixels) once two
# grabs a moment apart agree (the first grab may still catch the frame before the last
# change was drawn).
settled_frame() {
  local i a b
  a="$("$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --near 255 255 255 40)" || fail "grab failed"
  for i in $(seq 180); do
    sleep 0.5
    b="$("$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --near 255 255 255 40)" || fail "grab failed"
    [ "$a" = "$b" ] && { echo "$b"; return 0; }
    a="$b"
  done
  fail "the paused frame never settled"
}
# same_frame A B: two frames' figures agree within what sub-pixel placement changes (the
# demo that jumped there has its scroll point elsewhere, so glyph edges round differently).
same_frame() {
  local k
  for k in mean luma stddev; do
    awk -v a="$(field "$1" "$k")" -v b="$(field "$2" "$k")" 'BEGIN { d = a - b; exit !(d < 0.5 && d > -0.5) }' ||
      return 1
  done
  awk -v a="$(field "$1" near)" -v b="$(field "$2" near)" 'BEGIN { d = a - b; exit !(d <= a * 0.1 + 5 && -d <= a * 0.1 + 5) }'
}
for i in $(seq 300); do [ "$(left_glyphs)" -gt 150 ] && break; sleep 0.2; done
before_left="$(left_glyphs)"
[ "${before_left:-0}" -gt 150 ] || fail "no scroller text across the band before the key ($before_left glyph pixels)"

# A step key of 0 on orvi:scrollerspeed: the greetings stand still at their start, 4 units
# right of the centre, as the parameter 0 in the script would put them.
editor key orvi:scrollerspeed 0 0 0
for i in $(seq 100); do [ "$(left_glyphs)" -le 5 ] && break; sleep 0.2; done
after_left="$(left_glyphs)"; after_right="$(right_glyphs)"
[ "$after_left" -le 5 ] || fail "the key did not move the text out of the band's left part ($after_left glyph pixels left)"
[ "${after_right:-0}" -gt 20 ] || fail "no text at the band's right end after the key ($after_right glyph pixels)"
with_key="$(settled_frame)" || exit 1
"$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --png "$WORK/with_key.png" >/dev/null

# SAVE_TRACKS: every track written to data/tracks/.
echo "$(date +%T) saving"
editor save
wait_log_match '^saved [0-9]+ sync tracks to data/tracks/$' 30
saved="$(log_messages | sed -nE 's/^saved ([0-9]+) sync tracks to data\/tracks\/$/\1/p' | tail -n 1)"
[ -n "$saved" ] && [ "$saved" -ge 5 ] || fail "no 'saved N sync tracks to data/tracks/' line"
[ "$(stat -c %s "$WORK/data/tracks/orvi-3Ascrollerspeed.track")" = 13 ] || fail "orvi-3Ascrollerspeed.track is not one key long"
[ "$(ls "$WORK"/data/tracks/*.track | wc -l)" = "$saved" ] || fail "the folder does not hold the $saved saved tracks"
ls "$WORK"/data/tracks/*.tmp >/dev/null 2>&1 && fail "a temporary file was left in data/tracks/"

# Garbage: the connection closes with one line, the demo plays on and connects again once
# the editor listens again.
echo "$(date +%T) dropping and garbage"
editor pause 0
t="$(caption_time "$win")"
wait_caption_time "$win" $(( t + 300 ))
editor drop
wait_event '^dropped$' 10
# The demo sees the end of the connection on one of its next frames.
wait_log "sync editor connection to 127.0.0.1:$PORT closed: the editor closed the connection" 30
t="$(caption_time "$win")"
wait_caption_time "$win" $(( t + 500 ))
lines="$(event_lines)"
editor listen
wait_event '^greeting ok$' 30 "$lines"
wait_event '^track [0-9]+ orvi:scrollerspeed$' 30 "$lines"
lines="$(event_lines)"
editor garbage
wait_log "sync editor connection to 127.0.0.1:$PORT closed: unknown command 238" 30
expect_in_order "sync editor connection to 127.0.0.1:$PORT closed: the editor closed the connection" \
  "sync editor connected at 127.0.0.1:$PORT" "sync editor connection to 127.0.0.1:$PORT closed: unknown command 238"
t="$(caption_time "$win")"
wait_caption_time "$win" $(( t + 500 ))
wait_event '^greeting ok$' 30 "$lines"
# The demo logs the connection once the editor's answer to the greeting has come.
wait_log "sync editor connected at 127.0.0.1:$PORT" 30 3

press '^time = ' Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
stop_editor

# A fresh run without the editor reads the tracks: paused (Space) and at 7.5 s (J), it
# shows the very frame the editor's key made.
echo "$(date +%T) the fresh run"
cp "$WORK/script_without_editor.txt" "$WORK/data/script.txt"
mv "$WORK/log.txt" "$WORK/log_with_editor.txt"
start_app
press '^Orvi Velunor$' Return
wait_started
win="$(demo_window)" || exit 1
expect_in_order "read $saved sync tracks from data/tracks/"
hold_key "$win" space
still_time "$win" >/dev/null
for attempt in 1 2 3 4 5; do
  hold_key "$win" j
  for i in $(seq 20); do [ "$(caption_time "$win")" = 7500 ] && break 2; sleep 0.1; done
done
[ "$(caption_time "$win")" = 7500 ] || fail "J did not move the paused clock to 7500"
fresh="$(settled_frame)" || exit 1
fresh_left="$(left_glyphs)"; fresh_right="$(right_glyphs)"
echo "with the editor's key: $with_key (band: $after_left left, $after_right right)"
echo "fresh run:             $fresh (band: $fresh_left left, $fresh_right right)"
if ! same_frame "$with_key" "$fresh" || [ "$fresh_left" -gt 5 ] ||
   ! awk -v a="$after_right" -v b="$fresh_right" 'BEGIN { d = a - b; exit !(d <= a * 0.1 + 5 && -d <= a * 0.1 + 5) }'; then
  "$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --png "$WORK/fresh_run.png" >/dev/null
  cp "$WORK/with_key.png" "$WORK/fresh_run.png" "${TMPDIR:-/tmp}/" 2>/dev/null
  fail "the fresh run's frame differs from the one the editor's key made (both kept in ${TMPDIR:-/tmp})"
fi
hold_key "$win" Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
expect_not_in_log "sync editor connected at 127.0.0.1:$PORT"
echo "ok"

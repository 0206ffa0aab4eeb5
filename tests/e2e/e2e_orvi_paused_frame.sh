#!/usr/bin/env bash
# A paused frame of the real program is still: paused (Space) and jumped (J) to 1.2 s,
# while the scroller band is fading in, two grabs of the window with frames drawn between
# them are the same picture, the caption (time and frame rate) stands, and the band darkens
# the plasma as much as orvi-capture's frame at 1.2 s does.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
BIN="$(dirname "$ORVI")"
GRAB="$BIN/grab_screen"
CAPTURE="$BIN/orvi-capture"
[ -x "$GRAB" ] || fail "grab_screen not built next to orvi"
[ -x "$CAPTURE" ] || fail "no orvi-capture beside $ORVI"
command -v ffmpeg >/dev/null || fail "ffmpeg is missing (Debian package ffmpeg)"
export SDL_AUDIODRIVER=dummy

field() { printf '%s\n' "$1" | awk -v k="$2" '{for (i = 1; i < NF; i++) if ($i == k) print $(i + 1)}'; }
# level GRAB_LINE: the mean of the mean red, green and blue of a grab_screen line.
level() { awk -v l="$1" 'BEGIN { split(l, f, " "); for (i = 1; i in f; i++) if (f[i] == "mean") { print (f[i+1] + f[i+2] + f[i+3]) / 3; exit } }'; }

# still_time WINDOW_ID: waits until the caption's time stands still (two readings 0.3 s
# apart agree) and prints it.
still_time() {
  local i a b
  for i in $(seq 100); do
    a="$(caption_time "$1")"
    sleep 0.3
    b="$(caption_time "$1")"
    if [ -n "$a" ] && [ "$a" = "$b" ]; then echo "$a"; return 0; fi
  done
  fail "the caption's time never stood still (last: $a, $b)"
}

start_xvfb
new_workdir with-data
sed -i -E 's/^\tjumptime = [0-9]+/\tjumptime = 1200/' "$WORK/data/script.txt"
grep -q "jumptime = 1200" "$WORK/data/script.txt" || fail "could not set the jump time"
start_app
press '^Orvi Velunor$' Return
wait_started
win="$(demo_window)" || exit 1
wait_caption_time "$win" 300

hold_key "$win" space
still_time "$win" >/dev/null
for attempt in 1 2 3 4 5; do
  hold_key "$win" j
  for i in $(seq 20); do [ "$(caption_time "$win")" = 1200 ] && break 2; sleep 0.1; done
done
[ "$(caption_time "$win")" = 1200 ] || fail "J did not move the paused clock to 1200"

eval "$(timeout 10 xdotool getwindowgeometry --shell "$win" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
[ -n "${WIDTH:-}" ] || fail "no window geometry"
# The band lies between 14 % and 26 % of the height from the top; at 1.2 s the greetings
# start a sixth of the width from the left, so the stripes stay left of them.
stripe() { "$GRAB" --region $(( X + WIDTH * 2 / 100 )) $(( Y + HEIGHT * $1 / 100 )) $(( WIDTH * 12 / 100 )) $(( HEIGHT * $2 / 100 )); }

# Two grabs with frames drawn between them (the caption's frame rate is read in each
# frame): the same pixels, the same caption.
"$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --png "$WORK/first.png" >/dev/null || fail "grab failed"
caption_first="$(timeout 5 xdotool getwindowname "$win")"
band="$(stripe 17 6)"; above="$(stripe 10 3)"; below="$(stripe 27 3)"
sleep 1
"$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --png "$WORK/second.png" >/dev/null || fail "grab failed"
caption_second="$(timeout 5 xdotool getwindowname "$win")"
echo "paused: $caption_first; band $(level "$band"), above it $(level "$above"), below it $(level "$below")"
if ! cmp -s "$WORK/first.png" "$WORK/second.png"; then
  cp "$WORK/first.png" "${TMPDIR:-/tmp}/e2e_paused_first.png" 2>/dev/null
  cp "$WORK/second.png" "${TMPDIR:-/tmp}/e2e_paused_second.png" 2>/dev/null
  fail "two paused frames differ (both kept in ${TMPDIR:-/tmp})"
fi
[ "$caption_first" = "$caption_second" ] || fail "the paused caption moved: '$caption_first', then '$caption_second'"

hold_key "$win" Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"

# The capture's frame at 1.2 s (frame 60 at 50 fps), at the window's size.
cd "$WORK" || fail "no work directory"
timeout 300 "$CAPTURE" --size "${WIDTH}x${HEIGHT}" --fps 50 --from 1200 --to 1220 --video-only --out c.mp4 \
  >capture.out 2>capture.err || { cat capture.err >&2; fail "the capture failed"; }
# crop_level TOP_PERCENT HEIGHT_PERCENT: the mean level of the capture's stripe.
crop_level() {
  ffmpeg -v error -i c.mp4 -frames:v 1 \
    -vf "crop=$(( WIDTH * 12 / 100 )):$(( HEIGHT * $2 / 100 )):$(( WIDTH * 2 / 100 )):$(( HEIGHT * $1 / 100 )),format=rgb24" \
    -f rawvideo - | od -An -v -tu1 | awk '{ for (i = 1; i <= NF; i++) { s += $i; n++ } } END { if (n) print s / n }'
}
captured_band="$(crop_level 17 6)"; captured_above="$(crop_level 10 3)"; captured_below="$(crop_level 27 3)"
[ -n "$captured_band" ] && [ -n "$captured_above" ] && [ -n "$captured_below" ] || fail "could not read the capture's frame"
echo "captured: band $captured_band, above it $captured_above, below it $captured_below"
# The band against the plasma on either side of it: the same share live and captured (a
# band faded in further, or less, changes it by 0.1 and more; fully faded in it is 0.3).
awk -v lb="$(level "$band")" -v la="$(level "$above")" -v ll="$(level "$below")" \
    -v cb="$captured_band" -v ca="$captured_above" -v cl="$captured_below" 'BEGIN {
  if (la + ll < 10 || ca + cl < 10) { print "the plasma around the band is black"; exit 1 }
  live = 2 * lb / (la + ll); captured = 2 * cb / (ca + cl)
  printf "band over plasma: live %.3f, captured %.3f\n", live, captured
  if (live > 0.9) { print "no band over the live plasma"; exit 1 }
  d = live - captured; if (d < 0) d = -d
  exit !(d < 0.04)
}' || fail "the live band is not the captured one"
echo "ok"

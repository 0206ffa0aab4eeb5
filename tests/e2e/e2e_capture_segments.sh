#!/usr/bin/env bash
# orvi-capture --frame-hashes: a segment (--from/--to) gives exactly the raw frames that
# a capture from 0 gives at the same frame numbers, also where scenes keep state that
# advances per drawn frame: the intro's scroller band fades in frame by frame, and the
# flow scene's feedback picture and caustics feed advance per drawn frame and consume a
# random number per frame, which the intro's photos after it draw from too.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
CAPTURE="$(dirname "$ORVI")/orvi-capture"
[ -x "$CAPTURE" ] || fail "no orvi-capture beside $ORVI"

start_xvfb
new_workdir with-data
cd "$WORK" || fail "no work directory"
cp data/script.txt intro.txt
# The flow scene first, the intro after it with its photos starting at once.
sed -e 's/^\torvi 0 90000 1$/\tflow 0 3000 1\n\torvi 3000 90000 1/' \
    -e '/^event photostart$/,/^}$/ s/^\ttime = 8000$/\ttime = 3000/' data/script.txt >flow.txt
grep -q $'^\tflow 0 3000 1$' flow.txt || fail "could not place flow in the script"
grep -A3 '^event photostart$' flow.txt | grep -q $'^\ttime = 3000$' || fail "could not move photostart"

# capture NAME ARGS...: a silent capture at 160x120, 30 fps, writing NAME.md5.
capture() {
  local name="$1"; shift
  timeout 300 "$CAPTURE" --size 160x120 --fps 30 --video-only --out "$name.mp4" --frame-hashes "$name.md5" "$@" \
    >"$name.out" 2>"$name.err" || { cat "$name.err" >&2; fail "capture $name failed"; }
}

# Table: script, whole span's end, segment's --from; the segment ends with the whole.
while read -r script to from; do
  cp "$script.txt" data/script.txt
  capture "$script-whole" --to "$to"
  capture "$script-seg" --from "$from" --to "$to"
  first=$(( (from * 30 + 999) / 1000 )); end=$(( (to * 30 + 999) / 1000 ))
  [ "$(wc -l <"$script-whole.md5")" = "$end" ] || fail "$script: the whole capture lists $(wc -l <"$script-whole.md5") frames, not $end"
  [ "$(head -n 1 "$script-seg.md5" | cut -d' ' -f1)" = "$first" ] || fail "$script: the segment starts at $(head -n 1 "$script-seg.md5")"
  grep -qE '^[0-9]+ [0-9a-f]{32}$' "$script-seg.md5" || fail "$script: hash lines are not 'frame md5'"
  [ "$(cut -d' ' -f2 "$script-seg.md5" | sort -u | wc -l)" -gt 10 ] || fail "$script: the frames hardly change"
  awk -v f="$first" '$1 >= f' "$script-whole.md5" >"$script-tail.md5"
  if ! cmp -s "$script-tail.md5" "$script-seg.md5"; then
    diff "$script-tail.md5" "$script-seg.md5" | head -n 6 >&2
    fail "$script: segment from $from ms differs from the capture from 0 in $(diff "$script-tail.md5" "$script-seg.md5" | grep -c '^>') of $(wc -l <"$script-seg.md5") frames"
  fi
  grep -q "caught up on $first frames before --from in " log.txt || fail "$script: no catch-up line in log.txt"
  echo "$script: frames $first to $((end - 1)) identical"
done <<'TABLE'
intro 4000 2000
flow 4500 1500
TABLE
echo "ok"

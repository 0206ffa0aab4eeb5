#!/usr/bin/env bash
# Soak run of the intro on a private Xvfb: F1 held reloads the script once a frame until
# RELOADS reloads are done, then J (jump to the finale) and Left (rewind) play the intro
# through PLAYS times. The warm-up is the first 50 reloads and, where the run plays, one
# play-through more. Prints the resident memory and the GL object counts (which the
# program logs on SIGUSR1) after warm-up and at the end, and the log lines written after
# warm-up that are not the reloads' own.
# Fails when the memory grew by more than 1 MB after warm-up (unless malloc's heap in use
# stayed flat, which leaves the growth to the GL driver's own mappings), when the GL object counts
# changed, on an exit code other than 0, or when the log grew by other lines than the
# reloads' (but the clock's "audio out of sync!", which a busy machine makes now and then).
# Usage: bench/soak.sh [ORVI] [RELOADS (500)] [PLAYS (2)]
#   short form for CI: bench/soak.sh build/orvi 200 0
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
ORVI="${1:-$ROOT/build/orvi}"
RELOADS="${2:-500}"
PLAYS="${3:-2}"
WARMUP=$(( RELOADS < 50 ? RELOADS / 4 : 50 ))
source "$ROOT/tests/e2e/lib.sh"

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$APP_PID/status"; }
# gl_objects: SIGUSR1 makes the program log its GL object counts on its next frame; the line.
gl_objects() {
  local n
  n=$(grep -c "GL objects: " "$WORK/log.txt")
  kill -USR1 "$APP_PID"
  for _ in $(seq 600); do
    [ "$(grep -c "GL objects: " "$WORK/log.txt")" -gt "$n" ] && break
    sleep 0.1
  done
  # No new line is no answer: an old one must not stand in for it.
  [ "$(grep -c "GL objects: " "$WORK/log.txt")" -gt "$n" ] || fail "no GL object counts within 60 s of SIGUSR1"
  grep "GL objects: " "$WORK/log.txt" | tail -n 1 | sed -E 's/.*(GL objects: )/\1/'
}
reloads() { grep -c "Parsing done!" "$WORK/log.txt"; }

# hold_until KEY CONDITION...: holds KEY down until the condition holds (deadline 20 min).
hold_until() {
  local key="$1" deadline=$(( SECONDS + 1200 )); shift
  timeout 10 xdotool windowfocus --sync "$WINDOW" keydown "$key" >/dev/null 2>&1
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || { timeout 10 xdotool keyup "$key"; fail "$key held 20 min"; }
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended"
    sleep 0.2
  done
  timeout 10 xdotool keyup "$key" >/dev/null 2>&1
}
at_least_reloads() { [ "$(reloads)" -ge "$1" ]; }

start_xvfb
new_workdir with-data
start_app
press '^Orvi Velunor$' Return
wait_started 180
WINDOW="$(timeout 30 xdotool search --sync --onlyvisible --name '^time = ' | head -n 1)"
[ -n "$WINDOW" ] || fail "no demo window"
base=$(reloads)

# Playing through: J jumps to the finale, which plays to the end; Left held rewinds to
# the start, from where the intro plays to the finale again.
caption_ms() { timeout 10 xdotool getwindowname "$WINDOW" | sed -nE 's/^time = ([0-9]+).*/\1/p'; }
rewind() {
  hold_until Left sh -c "[ \"\$(timeout 10 xdotool getwindowname $WINDOW | sed -nE 's/^time = ([0-9]+).*/\\1/p')\" -lt 2000 ] 2>/dev/null"
}
play_through() {
  tap "$WINDOW" j
  rewind
  until [ "$(caption_ms)" -ge 85000 ] 2>/dev/null; do
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended while playing"
    sleep 1
  done
}

# The reloads run paused: a scene keeps copies of its stepped state as its time goes on
# (up to 64 of them), which a running clock would add to the heap while it is measured.
# Paused, each reload steps the scenes to the same time and keeps the same copies.
pause() {
  local before after
  before="$(caption_ms)"
  tap "$WINDOW" space
  # Standing still: two readings a moment apart agree.
  for _ in $(seq 100); do
    before="$(caption_ms)"; sleep 0.3; after="$(caption_ms)"
    [ -n "$before" ] && [ "$before" = "$after" ] && return 0
  done
  fail "the demo did not pause"
}
resume() { tap "$WINDOW" space; }

start=$SECONDS
pause
hold_until F1 at_least_reloads $(( base + WARMUP ))
# The warm-up also draws every scene once where the run plays: the renderer builds its
# code and buffers for each on first use.
if [ "$PLAYS" -gt 0 ]; then
  resume
  play_through
  rewind # the reloads that follow must not run into the end of the intro
  pause
fi
sleep 1
warm_gl="$(gl_objects)"
warm_rss=$(rss_kb); warm_lines=$(wc -l <"$WORK/log.txt"); warm_reloads=$(reloads)
hold_until F1 at_least_reloads $(( base + RELOADS ))
sleep 1
reload_gl="$(gl_objects)"
reload_rss=$(rss_kb)
end_reloads=$(reloads)
reload_seconds=$(( SECONDS - start ))
[ "$PLAYS" -gt 0 ] && resume

for _ in $(seq "$PLAYS"); do
  play_through
done

# The count request also hands malloc's free pages back: memory is read after it.
end_gl="$(gl_objects)"
end_rss=$(rss_kb)
# Lines written after warm-up that are not the reloads' own.
tail -n +"$(( warm_lines + 1 ))" "$WORK/log.txt" | sed -E 's/^[0-9-]+ [0-9:]+ +//' | sort | uniq -c | sort -rn >"$WORK/grown.txt"
per_reload=$(( ( $(wc -l <"$WORK/log.txt") - warm_lines ) / ( end_reloads - warm_reloads > 0 ? end_reloads - warm_reloads : 1 ) ))

press '^time = ' Escape
wait_app 120
echo "reloads: $(( end_reloads - base )) in ${reload_seconds} s; plays: $PLAYS"
echo "resident memory after warm-up: ${warm_rss} kB, after the reloads: ${reload_rss} kB, at the end: ${end_rss} kB, grown: $(( end_rss - warm_rss )) kB"
echo "log lines per reload after warm-up: $per_reload; exit code $RC"
echo "after warm-up: $warm_gl; $(grep -a "heap in use: " "$WORK/log.txt" | head -n 1 | sed -E 's/.*(heap in use)/\1/')"
echo "at the end:    $end_gl; $(grep -a "heap in use: " "$WORK/log.txt" | tail -n 1 | sed -E 's/.*(heap in use)/\1/')"
echo "log lines after warm-up, by count:"; head -n 15 "$WORK/grown.txt"
[ "$RC" = 0 ] || fail "exit code $RC"
heap_kb() { grep -a "heap in use: " "$WORK/log.txt" | sed -n "$1" | sed -E 's/.*heap in use: ([0-9]+) kB.*/\1/'; }
heap_grown=$(( $(heap_kb '$p') - $(heap_kb 1p) ))
echo "heap in use grew by ${heap_grown} kB"
# Resident memory that grows while the heap stays flat is memory the GL driver maps for
# itself (llvmpipe keeps the code of every shader it compiled): reported, not failed.
if [ $(( end_rss - warm_rss )) -gt 1024 ]; then
  [ "$heap_grown" -le 64 ] || fail "resident memory grew by $(( end_rss - warm_rss )) kB, the heap by $heap_grown kB"
  echo "note: resident memory grew by $(( end_rss - warm_rss )) kB with the heap flat"
fi
[ -n "$warm_gl" ] && [ "$warm_gl" = "$reload_gl" ] && [ "$warm_gl" = "$end_gl" ] || fail "GL objects changed: '$warm_gl' became '$end_gl'"
# The reload lines repeat once per reload; a line seen fewer times is something else.
odd="$(awk -v n=$(( end_reloads - warm_reloads )) '$1 < n' "$WORK/grown.txt" | grep -vE 'demo stopped!|demo quitting|dump|unused|-----|GL objects: |heap in use: |^ *[0-9]+ *$' || true)"
echo "other lines after warm-up:"; echo "${odd:-none}"
[ -z "$(grep -v 'audio out of sync!' <<<"$odd" || true)" ] || fail "the log grew by other lines than the reloads'"

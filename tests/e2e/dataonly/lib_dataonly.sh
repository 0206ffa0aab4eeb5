# Shared steps of the player's end-to-end tests: a folder made by
# scripts/new-production.sh --data-only, played by orvi-play (ORVI) from another folder.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"

# new_dataonly_folder: WORK becomes a new folder NAME "show" made by the script (its
# title in the dialog is "show").
SCRATCH=""
new_dataonly_folder() {
  SCRATCH="$(mktemp -d)"
  # The whole scratch tree goes at the end, not only the folder.
  trap 'cleanup; rm -rf "$SCRATCH"' EXIT
  WORK="$SCRATCH/show"
  bash "$ROOT/scripts/new-production.sh" --data-only show "$WORK" >/dev/null || fail "new-production.sh --data-only failed"
}

# start_player: orvi-play WORK, started from / (the folder comes as the argument); the
# dialog ("show") answered with Return; returns once the demo has started.
start_player() {
  (cd / && exec "$ORVI" "$WORK" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt") &
  APP_PID=$!
  press '^show$' Return
  wait_started
}

# pause_at MS: waits for the clock to pass MS, pauses with Space and waits until the
# caption's clock stands still; PAUSED becomes that time.
PAUSED=""
pause_at() {
  local id a b i
  id="$(demo_window)"
  wait_caption_time "$id" "$1" 60
  for attempt in 1 2 3; do
    tap "$id" space
    for i in $(seq 20); do
      a="$(caption_time "$id")"; sleep 0.3; b="$(caption_time "$id")"
      if [ -n "$a" ] && [ "$a" = "$b" ]; then PAUSED="$a"; return 0; fi
    done
  done
  fail "the clock did not stop on Space"
}

# resume: Space again, until the clock moves.
resume() {
  local id a i
  id="$(demo_window)"
  for attempt in 1 2 3; do
    tap "$id" space
    for i in $(seq 20); do
      a="$(caption_time "$id")"; sleep 0.2
      [ -n "$a" ] && [ "$(caption_time "$id")" != "$a" ] && return 0
    done
  done
  fail "the clock did not go on after Space"
}

# grab_window NAME [--near R G B TOL]: the demo window read back (grab_screen's summary).
grab_window() {
  local geometry name="$1"
  shift
  geometry="$(timeout 10 xdotool search --onlyvisible --name '^time = ' getwindowgeometry --shell 2>/dev/null | head -n 5)"
  eval "$geometry"
  [ -n "${WIDTH:-}" ] || fail "no window found"
  "$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" "$@" --png "$WORK/$name.png" || fail "grab failed"
}

# mean_of SUMMARY: the "mean R G B" of a grab_screen summary, as "R G B".
mean_of() { printf '%s\n' "$1" | awk '{for (i = 1; i < NF; i++) if ($i == "mean") print $(i + 1), $(i + 2), $(i + 3)}'; }

# close_to A B TOL: |A - B| <= TOL for decimals.
close_to() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= t) }'; }

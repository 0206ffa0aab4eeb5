#!/usr/bin/env bash
# The music plays with the demo: a short script names the track; the log has no audio
# error line and the demo ends at its end time. Run once on the silent wall-clock output
# (a driver SDL does not know), where the clock never needs pulling back to the music,
# and once on SDL's dummy device.
# The program runs from a scratch directory: a path relative to the caller must not break.
ORVI="$(realpath -- "$1")"; ROOT="$(realpath -- "$2")"
source "$(dirname "$0")/lib.sh"

ENDTIME=3000

# epoch_of MESSAGE: the UTC time stamp of the first log line with that message.
epoch_of() {
  local stamp
  stamp="$(grep -m1 -E "^[0-9-]+ [0-9:]+     $1\$" "$WORK/log.txt" | cut -c1-19)"
  [ -n "$stamp" ] || fail "no line '$1'"
  date -u -d "$stamp" +%s
}

run_with_music() {
  local driver="$1"
  new_workdir with-data
  if [ ! -f "$WORK/data/audio/orvi.ogg" ]; then
    # The track is not there: five seconds of generated audio stand in for it.
    mkdir -p "$WORK/data/audio"
    head -c $((44100 * 4 * 5)) /dev/zero | oggenc -Q -r -B 16 -C 2 -R 44100 -o "$WORK/data/audio/orvi.ogg" - \
      || fail "could not make a stand-in track"
  fi
  printf 'democonfig\n{\n\tsound = true\n\tdevelopermode = true\n\tsong = orvi.ogg\n\tendtime = %s\n}\n' \
    "$ENDTIME" >"$WORK/data/script.txt"
  export SDL_AUDIODRIVER="$driver"
  start_app
  press '^Orvi Velunor$' Return
  wait_app 60; rc="$RC"
  [ "$rc" = 0 ] || fail "$driver: exit code $rc"
  expect_in_order "loading sound orvi.ogg" "starting demo now!" "demo stopped!" "demo quitting.."
  expect_not_in_log "Cannot load sound stream data/audio/orvi.ogg"
  # Ends on time: the log's stamps are whole seconds.
  local ran=$(( $(epoch_of "demo stopped!") - $(epoch_of "starting demo now!") ))
  [ "$ran" -ge $((ENDTIME / 1000 - 1)) ] && [ "$ran" -le $((ENDTIME / 1000 + 1)) ] \
    || fail "$driver: ran $ran s for an end time of $ENDTIME ms"
}

start_xvfb

run_with_music no-such-driver
if grep -q "^audio out of sync!" <<<"$(log_messages)"; then fail "wall-clock output: the clock was pulled back"; fi
rm -rf "$WORK"

run_with_music dummy
echo "ok"

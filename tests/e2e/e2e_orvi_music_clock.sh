#!/usr/bin/env bash
# The clock follows the music for a whole run: 20 s of the demo on SDL's dummy driver
# and on its disk driver (which writes the samples it plays), neither of which consumes
# samples at exactly the pace of the system ticks, log no "audio out of sync!" line.
# On a driver SDL does not know, the one line telling that the demo plays silently on
# the wall clock is in the log, once.
ORVI="$(realpath -- "$1")"; ROOT="$(realpath -- "$2")"
source "$(dirname "$0")/lib.sh"

ENDTIME=20000

run_demo() {
  new_workdir with-data
  printf 'democonfig\n{\n\tsound = true\n\tdevelopermode = true\n\tsong = orvi.ogg\n\tendtime = %s\n}\n' \
    "$ENDTIME" >"$WORK/data/script.txt"
  export SDL_AUDIODRIVER="$1" SDL_DISKAUDIOFILE="$WORK/played.raw"
  start_app
  press '^Orvi Velunor$' Return
  wait_app 120
  [ "$RC" = 0 ] || fail "$1: exit code $RC"
  expect_in_order "loading sound orvi.ogg" "starting demo now!" "demo stopped!"
}

start_xvfb

for driver in dummy disk; do
  run_demo "$driver"
  lines="$(log_messages | grep -c '^audio out of sync!')"
  [ "$lines" = 0 ] || fail "$driver: $lines 'audio out of sync!' lines in a ${ENDTIME} ms run"
  if grep -q "plays silently on the wall clock" <<<"$(log_messages)"; then fail "$driver: told it plays silently"; fi
  if [ "$driver" = disk ]; then
    # 8 bytes a frame: at least the 20 s of the run were played into the file.
    bytes="$(stat -c %s "$WORK/played.raw")"
    [ "$bytes" -ge $((44100 * 8 * (ENDTIME / 1000 - 1))) ] || fail "disk: only $bytes bytes played"
  fi
  rm -rf "$WORK"
done

ENDTIME=2000
run_demo no-such-driver
lines="$(log_messages | grep -c '^no sound device (.*): the demo plays silently on the wall clock$')"
[ "$lines" = 1 ] || fail "no device: $lines lines saying so"
echo "ok"

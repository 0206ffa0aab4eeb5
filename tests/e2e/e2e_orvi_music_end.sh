#!/usr/bin/env bash
# After the music has ended the clock runs free; J then jumps back into the music, which
# plays again from the jump time with the clock following it, and the demo ends at its
# end time. A generated two-second song plays on the silent wall-clock output (a driver
# SDL does not know), which keeps exact time: the clock is pulled to the music at most
# once. (What is heard after the jump is checked by the unit tests on SDL's disk driver.)
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"

RATE=44100

# le32 N: N as four little-endian bytes.
le32() {
  printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $((($1 >> 8) & 255)) $((($1 >> 16) & 255)) \
    $((($1 >> 24) & 255)))"
}

# write_song FILE: 16-bit stereo WAV, one second of 0x1001 then one second of 0x2002.
write_song() {
  local bytes=$((RATE * 4))
  {
    printf 'RIFF'; le32 $((36 + 2 * bytes)); printf 'WAVEfmt '
    le32 16; printf '\x01\x00\x02\x00'; le32 "$RATE"; le32 $((RATE * 4)); printf '\x04\x00\x10\x00'
    printf 'data'; le32 $((2 * bytes))
    yes $'\x01\x10\x01\x10' | tr -d '\n' | head -c "$bytes"
    yes $'\x02\x20\x02\x20' | tr -d '\n' | head -c "$bytes"
  } >"$1"
}

# epoch_of MESSAGE: the UTC time stamp of the first log line with that message.
epoch_of() {
  local stamp
  stamp="$(grep -m1 -E "^[0-9-]+ [0-9:]+     $1\$" "$WORK/log.txt" | cut -c1-19)"
  [ -n "$stamp" ] || fail "no line '$1'"
  date -u -d "$stamp" +%s
}

# run_with_song DRIVER: the demo with the song, J pressed once the song has ended.
run_with_song() {
  new_workdir with-data
  mkdir -p "$WORK/data/audio"
  write_song "$WORK/data/audio/song.wav"
  printf 'democonfig\n{\n\tsound = true\n\tdevelopermode = true\n\tsong = song.wav\n\tendtime = 10000\n\tjumptime = 1000\n}\n' \
    >"$WORK/data/script.txt"
  export SDL_AUDIODRIVER="$1"
  start_app
  press '^Orvi Velunor$' Return
  wait_started
  local win
  win="$(demo_window)" || exit 1
  wait_caption_time "$win" 2300 # the song has ended: the clock runs free
  hold_key "$win" j
  wait_app 60; rc="$RC"
  [ "$rc" = 0 ] || fail "$1: exit code $rc"
  expect_in_order "loading sound song.wav" "starting demo now!" "demo stopped!" "demo quitting.."
  # 2.3 s or more before the jump, then 9 s from the jump time to the end time (the end
  # time leaves a loaded machine time for the key to arrive before it).
  local ran=$(( $(epoch_of "demo stopped!") - $(epoch_of "starting demo now!") ))
  [ "$ran" -ge 11 ] && [ "$ran" -le 30 ] || fail "$1: ran $ran s"
  [ "$(log_messages | grep -cxF "loading script data/script.txt")" -ge 2 ] || fail "J did not reach the demo"
}

start_xvfb -r # a held key sends one key-down message

run_with_song no-such-driver
syncs="$(log_messages | grep -c '^audio out of sync!')"
[ "$syncs" -le 1 ] || fail "$syncs 'audio out of sync!' lines"
echo "ok"

#!/usr/bin/env bash
# Space pauses and resumes, one press at a time: a key held for half a second and more
# acts once. The first press stops the caption's time (while the key is still down and
# after it is let go), the next one starts it again. The display has no auto-repeat, so a
# held key sends one key-down message however long it is held.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"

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

start_xvfb -r
new_workdir with-data
printf 'democonfig\n{\n\tsound = false\n\tdevelopermode = true\n\tendtime = 600000\n}\n' >"$WORK/data/script.txt"
start_app
press '^Orvi Velunor$' Return
wait_started
win="$(demo_window)" || exit 1
wait_caption_time "$win" 500

# First press: paused while the key is held, and still after it is let go.
key_down "$win" space
sleep 0.5
held="$(still_time "$win")" || exit 1
key_up "$win" space
sleep 0.5
paused="$(still_time "$win")" || exit 1
[ "$paused" = "$held" ] || fail "the time moved after the key was let go: $held, then $paused"

# Second press: the time runs again, while the key is held and after it is let go.
key_down "$win" space
sleep 0.5
wait_caption_time "$win" $((paused + 500))
key_up "$win" space
t="$(caption_time "$win")"
wait_caption_time "$win" $((t + 500))

hold_key "$win" Escape
wait_app 60; rc="$RC"
[ "$rc" = 0 ] || fail "exit code $rc"
expect_in_order "starting demo now!" "demo stopped!" "demo quitting.."
echo "ok"

#!/usr/bin/env bash
# The demo on PulseAudio's null sink, which holds a new stream's first buffer for 1.3-2 s
# before it plays: the frames keep coming, the clock waits at 0 for the sound and no
# "audio out of sync!" line is logged. A private PulseAudio server runs for the test, as
# a normal user (nobody when the test runs as root). Skipped (77) where none can run.
ORVI="$(realpath -- "$1")"; ROOT="$(realpath -- "$2")"
source "$(dirname "$0")/lib.sh"

skip() {
  echo "SKIP: $*"
  exit 77
}

command -v pulseaudio >/dev/null || skip "pulseaudio is not installed (scripts/install-deps.sh installs it)"
command -v pactl >/dev/null || skip "pactl is not installed (pulseaudio-utils)"

PA="$(mktemp -d)"
PA_PID=""
stop_pulse() {
  [ -n "$PA_PID" ] && kill "$PA_PID" 2>/dev/null && wait "$PA_PID" 2>/dev/null
  rm -rf "$PA"
}
trap 'cleanup; stop_pulse' EXIT

cat >"$PA/default.pa" <<EOF
load-module module-null-sink sink_name=null
load-module module-native-protocol-unix auth-anonymous=1 socket=$PA/native
set-default-sink null
EOF
chmod 755 "$PA"
chmod 644 "$PA/default.pa"
pulse_args=(-n -F "$PA/default.pa" --exit-idle-time=-1 --daemonize=no --log-target=file:"$PA/pulse.log")
if [ "$(id -u)" -eq 0 ]; then
  # PulseAudio refuses to run as root outside its system mode.
  chown nobody "$PA"
  (cd "$PA" && HOME="$PA" XDG_RUNTIME_DIR="$PA" exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
    pulseaudio "${pulse_args[@]}") >/dev/null 2>&1 &
else
  (cd "$PA" && HOME="$PA" XDG_RUNTIME_DIR="$PA" exec pulseaudio "${pulse_args[@]}") >/dev/null 2>&1 &
fi
PA_PID=$!
export PULSE_SERVER="unix:$PA/native"
for _ in $(seq 100); do
  pactl info >/dev/null 2>&1 && break
  kill -0 "$PA_PID" 2>/dev/null || break
  sleep 0.1
done
if ! pactl info >/dev/null 2>&1; then
  echo "--- pulse.log ---"
  cat "$PA/pulse.log" 2>/dev/null
  skip "no PulseAudio server could be started here"
fi

start_xvfb
new_workdir with-data
printf 'democonfig\n{\n\tsound = true\n\tdevelopermode = true\n\tsong = orvi.ogg\n\tendtime = 6000\n}\n' \
  >"$WORK/data/script.txt"
export SDL_AUDIODRIVER=pulseaudio
start_app
press '^Orvi Velunor$' Return
# The demo's sound goes to this server: its stream appears on the null sink.
streamed=""
for _ in $(seq 600); do
  if [ -n "$(pactl list short sink-inputs 2>/dev/null)" ]; then streamed=1; break; fi
  kill -0 "$APP_PID" 2>/dev/null || break
  sleep 0.1
done
wait_app 120
[ "$RC" = 0 ] || fail "exit code $RC"
[ -n "$streamed" ] || fail "no stream of the demo reached the PulseAudio server"
expect_in_order "loading sound orvi.ogg" "starting demo now!" "demo stopped!"
messages="$(log_messages)"
if grep -q "no sound device" <<<"$messages"; then fail "the demo did not open the PulseAudio device"; fi
if grep -q "played nothing" <<<"$messages"; then fail "the device was given up on"; fi
lines="$(grep -c '^audio out of sync!' <<<"$messages")"
[ "$lines" = 0 ] || fail "$lines 'audio out of sync!' lines"
echo "ok"

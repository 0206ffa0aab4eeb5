#!/usr/bin/env bash
# play_in_root.sh REPO_ROOT WORK_DIR SUITE SOUND: the archives of make_packages.sh play on a
# party machine: a minimal Debian SUITE (bullseye, bookworm or trixie) of
# scripts/party-root.sh with only a desktop's runtime packages, the unpacked archives
# mounted read-only at /media/party, everything run as the normal user "party", with a
# sound server of that user (SOUND: pulseaudio, or pipewire with its PulseAudio service)
# whose only output is a null sink, and an environment of its own (nothing of the test
# runner's, such as SDL_AUDIODRIVER, reaches it). For each production (the new production, the
# data-only folder with the engine's player, orvi, poemdisk): the launcher starts it (the
# data-only one by its full path from /, the others from their folder), its dialog is
# answered with Enter, a frame of its
# window is read back (lit and not flat), the null sink's monitor is recorded while it
# plays and must not be silent, Escape ends it with exit code 0, and its log says it
# started. Needs root (chroot, mounts); exits 77 (skipped) without it.
set -euo pipefail
ROOT="$(realpath -- "$1")"; WORKDIR="$(realpath -m -- "$2")"; SUITE="$3"; SOUND="$4"
PRODUCTIONS="${5:-partypulse partyrings orvi poemdisk}"
if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root for chroot and mounts"; exit 77; fi
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$WORKDIR/media/orvi-party/orvi" ] || fail "no unpacked archives in $WORKDIR/media (release_packages makes them)"
party="$("$ROOT/scripts/party-root.sh" "$SUITE")" || fail "could not make the $SUITE party root"
echo "party root: $party"
T="$(mktemp -d)"
trap 'rm -rf --one-file-system "$T"' EXIT

{
  echo "SOUND=$SOUND"
  echo "PRODUCTIONS='$PRODUCTIONS'"
  sed -n '/^find_window() {$/,/^}$/p' "$ROOT/tests/e2e/lib.sh"
  cat <<'INSIDE'
set -uo pipefail
fail() { echo "FAIL (inside): $*" >&2; for f in /tmp/run/*-log.txt /tmp/*-stderr.txt /tmp/sound.txt; do [ -s "$f" ] && { echo "== $f"; tail -n 20 "$f"; } >&2; done; exit 1; }
export HOME=/home/party TMPDIR=/tmp/run XDG_RUNTIME_DIR=/tmp/xdg NO_AT_BRIDGE=1 DISPLAY=:7
# A party machine's user sets no SDL drivers: a developer's choice (a dummy sound driver
# for the rest of the suite, say) would pass through chroot and silence the null sink.
unset SDL_AUDIODRIVER SDL_VIDEODRIVER
mkdir -p /tmp/run && mkdir -m 0700 -p /tmp/xdg
app=""; pids=()
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done' EXIT
Xvfb :7 -screen 0 1280x1024x24 -nolisten tcp -r -noreset >/tmp/xvfb.txt 2>&1 &
pids+=($!)
# The sound server, and a null sink as the default output.
case "$SOUND" in
  pulseaudio)
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --log-target=stderr \
      --load=module-native-protocol-unix "--load=module-null-sink sink_name=party" >/tmp/sound.txt 2>&1 &
    pids+=($!) ;;
  pipewire)
    # PipeWire's daemon, its session manager and its PulseAudio service, on a session bus.
    dbus-daemon --session --address="unix:path=/tmp/xdg/bus" --nofork --nopidfile >/tmp/dbus.txt 2>&1 &
    pids+=($!)
    export DBUS_SESSION_BUS_ADDRESS=unix:path=/tmp/xdg/bus
    for i in $(seq 100); do [ -S /tmp/xdg/bus ] && break; sleep 0.05; done
    pipewire >/tmp/sound.txt 2>&1 & pids+=($!)
    for i in $(seq 100); do [ -S /tmp/xdg/pipewire-0 ] && break; sleep 0.05; done
    wireplumber >>/tmp/sound.txt 2>&1 & pids+=($!)
    pipewire-pulse >>/tmp/sound.txt 2>&1 & pids+=($!) ;;
  *) fail "no sound server $SOUND" ;;
esac
for i in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl info >/tmp/pactl.txt 2>&1 || fail "the $SOUND server did not answer"
if [ "$SOUND" = pipewire ]; then
  grep -q "on PipeWire" /tmp/pactl.txt || fail "the PulseAudio service is not PipeWire's: $(cat /tmp/pactl.txt)"
  pactl load-module module-null-sink sink_name=party >/dev/null || fail "no null sink on PipeWire"
fi
for i in $(seq 100); do pactl list short sinks | grep -q "party" && break; sleep 0.05; done
pactl set-default-sink party || fail "no null sink named party"
for i in $(seq 200); do [ -e /tmp/.X11-unix/X7 ] && break; sleep 0.05; done
[ -e /tmp/.X11-unix/X7 ] || fail "Xvfb did not start: $(cat /tmp/xvfb.txt)"
echo "inside: $(grep -E '^Server (Name|Version)' /tmp/pactl.txt | tr '\n' ' ')"

ended() { ! kill -0 "$app" 2>/dev/null; }
tap() { timeout 10 xdotool windowfocus --sync "$1" keydown "$2" && sleep 0.3 && timeout 10 xdotool keyup "$2"; }

# play NAME TITLE STARTED PART [FROM]: the launcher from a read-only folder (or by its full
# path from the folder FROM), the dialog answered, a frame checked (at least one PART-th of
# its pixels lit, more than 16 colours) and the sound, Escape (repeated: a list may come
# first) ends it.
play() {
  local name="$1" title="$2" started="$3" part="$4" from="${5:-}" dialog win lit=0 distinct=0 peak=0 rc launcher
  launcher="./$name"
  if [ -n "$from" ]; then cd "$from"; launcher="/media/party/$name-party/$name"; else cd "/media/party/$name-party"; fi
  rm -f /tmp/rec.raw
  "$launcher" >"/tmp/$name-stdout.txt" 2>"/tmp/$name-stderr.txt" &
  app=$!
  dialog="$(find_window 60 --name "^$title\$")"
  [ -n "$dialog" ] || fail "no $name dialog"
  tap "$dialog" Return || fail "could not press Return in the $name dialog"
  for i in $(seq 1200); do
    grep -q "$started" "/tmp/run/$name-log.txt" 2>/dev/null && break
    ended && fail "$name ended before it started: $(cat "/tmp/$name-stderr.txt")"
    sleep 0.1
  done
  grep -q "$started" "/tmp/run/$name-log.txt" || fail "$name did not log '$started' within 120 s"
  win="$(find_window 30 --name "^$title\$")"
  [ -n "$win" ] || fail "no $name window"
  # The sound it plays, from the null sink's monitor, for two seconds of playing.
  parecord --device=party.monitor --raw --format=s16le --channels=1 --rate=8000 /tmp/rec.raw &
  local recorder=$!
  for i in $(seq 300); do
    if timeout 10 xwd -silent -id "$win" -out /tmp/frame.xwd 2>/dev/null; then
      eval "$(xwininfo -id "$win" | awk '/Width:/ {print "w=" $2} /Height:/ {print "h=" $2}')"
      read -r lit distinct < <(tail -c $(( w * h * 4 )) /tmp/frame.xwd | od -An -v -tu1 -w4 |
        awk '{if ($1 + $2 + $3 > 30) n++; c[$1 " " $2 " " $3] = 1} END {print n + 0, length(c)}')
      [ "$lit" -gt $(( w * h / part )) ] && [ "$distinct" -gt 16 ] && break
    fi
    ended && fail "$name ended while playing"
    sleep 0.2
  done
  [ "$lit" -gt $(( w * h / part )) ] && [ "$distinct" -gt 16 ] ||
    fail "$name's window stayed dark or flat ($lit lit pixels, $distinct colours)"
  for i in $(seq 100); do
    [ "$(stat -c %s /tmp/rec.raw 2>/dev/null || echo 0)" -ge 32000 ] && break
    ended && fail "$name ended while its sound was recorded"
    sleep 0.1
  done
  kill "$recorder" 2>/dev/null; wait "$recorder" 2>/dev/null
  peak="$(od -An -v -td2 -w2 /tmp/rec.raw | awk '{v = $1 < 0 ? -$1 : $1; if (v > m) m = v} END {print m + 0}')"
  [ "$peak" -gt 300 ] || fail "$name's sound on the null sink is silent (peak $peak of $(stat -c %s /tmp/rec.raw) bytes)"
  for i in $(seq 60); do
    ended && break
    tap "$win" Escape
    for j in $(seq 10); do ended && break; sleep 0.1; done
  done
  ended || fail "$name did not end on Escape"
  wait "$app"; rc=$?; app=""
  [ "$rc" = 0 ] || fail "$name's exit code $rc: $(cat "/tmp/$name-stderr.txt")"
  echo "inside: $name played (${w}x${h}: $lit lit pixels, $distinct colours; sound peak $peak)"
}
for production in $PRODUCTIONS; do
  case "$production" in
    partypulse) play partypulse partypulse "starting demo now!" 20 ;;
    # The data-only folder's rings, faded in from black, titled by the folder's name.
    partyrings) play partyrings partyrings "starting demo now!" 20 / ;;
    orvi) play orvi "Orvi Velunor" "starting demo now!" 20 ;;
    # The disk's list: light words on black.
    poemdisk) play poemdisk Sollemar "uploaded [0-9]* textures" 400 ;;
  esac
done
echo "inside: ok"
INSIDE
} >"$T/inside.sh"

unshare -m -n --propagation private bash -c '
  set -e
  party="$1"; media="$2"; script="$3"
  mkdir -p "$party/media/party"
  mount --bind "$media" "$party/media/party"
  mount -o remount,bind,ro "$party/media/party"
  mount -t tmpfs -o mode=1777 tmpfs "$party/tmp"
  mkdir -p "$party/tmp/.X11-unix" && chmod 1777 "$party/tmp/.X11-unix"
  cp "$script" "$party/tmp/inside.sh"
  mount -t proc proc "$party/proc"
  mount --rbind /dev "$party/dev"
  ip link set lo up 2>/dev/null || true
  exec chroot --userspec=party:party "$party" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin /bin/bash /tmp/inside.sh
' sh "$party" "$WORKDIR/media" "$T/inside.sh" || fail "the run in the $SUITE party machine ($SOUND) failed"
echo ok

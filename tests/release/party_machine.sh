#!/usr/bin/env bash
# party_machine.sh REPO_ROOT WORK_DIR: the release runs where it was not built.
# Makes the orvi package with scripts/package.sh, unpacks it, and runs it inside a minimal
# Debian 12 that has only a desktop's runtime packages (scripts/party-root.sh: Mesa, GTK 3,
# an X server, xdotool), so only the bundle and that base system can serve it. In there:
# - `ldd` of every binary in the package finds every library, and each bundled library
#   resolves to the bundle's copy;
# - the program starts from a read-only folder, the dialog is answered with Enter, the demo
#   draws (pixels read back from its window), the log goes to $TMPDIR/orvi-log.txt and
#   nothing else is written ($TMPDIR and $HOME stay otherwise empty);
# - Escape ends it with exit code 0;
# - the poetry disk's package, whose script cannot switch developer mode off, runs as a
#   viewer sees it all the same: its caption is its title, never the clock, and Escape
#   ends it with exit code 0, its log in $TMPDIR too.
# Needs root (chroot, mounts); exits 77 (skipped) without it.
set -euo pipefail
ROOT="$(realpath -- "$1")"; WORKDIR="$(realpath -m -- "$2")"

if [ "$(id -u)" != 0 ]; then
  echo "SKIP: needs root for chroot and mounts"
  exit 77
fi

fail() { echo "FAIL: $*" >&2; exit 1; }

party="$("$ROOT/scripts/party-root.sh")" || fail "could not make the party machine's root"
echo "party root: $party"

T="$(mktemp -d)"
trap 'rm -rf --one-file-system "$T"' EXIT
mkdir -p "$WORKDIR" "$T/media"
for production in orvi poemdisk; do
  ORVI_RELEASE_BUILD="$WORKDIR/release-build" ORVI_DIST="$T/dist" "$ROOT/scripts/package.sh" --version party "$production" ||
    fail "package.sh $production failed"
  tar -C "$T/media" -xzf "$T/dist/$production-party-linux-x86_64.tar.gz" 2>/dev/null ||
    fail "no archive $production-party-linux-x86_64.tar.gz"
done
mkdir -p "$T/tmp/run" "$T/tmp/home"
[ -x "$T/media/orvi-party/orvi" ] && [ -x "$T/media/orvi-party/orvi.bin" ] || fail "the archive has no orvi-party/orvi launcher and program"
for production in orvi poemdisk; do
  [ -f "$T/dist/$production-party-linux-x86_64.tar.gz.sha256" ] || fail "no checksum beside the $production archive"
  (cd "$T/dist" && sha256sum -c --quiet "$production-party-linux-x86_64.tar.gz.sha256") || fail "the $production checksum does not match"
done
# Each archive holds its own production's data only.
[ -f "$T/media/orvi-party/data/script.txt" ] && [ ! -e "$T/media/orvi-party/data/poems" ] &&
  [ ! -e "$T/media/orvi-party/data/audio/amber_pier.ogg" ] || fail "the orvi archive carries data that is not the intro's"
[ -f "$T/media/poemdisk-party/data/poetry.txt" ] && [ ! -e "$T/media/poemdisk-party/data/audio/orvi.ogg" ] &&
  [ ! -e "$T/media/poemdisk-party/data/graphics/001.jpg" ] || fail "the poemdisk archive carries data that is not the disk's"
grep -q "GNU C library" "$T/media/orvi-party/README.txt" || fail "the README does not say what the release needs"
grep -qE '^[[:space:]]*developermode[[:space:]]*=[[:space:]]*false' "$T/media/orvi-party/data/script.txt" ||
  fail "the packaged script does not switch developer mode off"
chmod 1777 "$T/tmp"

# What runs inside the chroot: the window search of the end-to-end tests (from
# tests/e2e/lib.sh), then the checks above, in order.
{
  sed -n '/^find_window() {$/,/^}$/p' "$ROOT/tests/e2e/lib.sh"
  cat <<'INSIDE'
set -uo pipefail
PKG=/media/party/orvi-party
fail() { echo "FAIL (inside): $*" >&2; [ -f /tmp/run/orvi-log.txt ] && cat /tmp/run/orvi-log.txt >&2; exit 1; }

for f in "$PKG/orvi.bin" "$PKG"/lib/*.so* /media/party/poemdisk-party/poemdisk.bin; do
  out="$(ldd "$f" 2>&1)" || fail "ldd $f: $out"
  grep -q "not found" <<<"$out" && fail "ldd $f: $(grep 'not found' <<<"$out")"
done
for lib in "$PKG"/lib/*.so*; do
  name="${lib##*/}"
  where="$(ldd "$PKG/orvi.bin" | awk -v n="$name" '$1 == n {print $3}')"
  [ -z "$where" ] || [ "$where" = "$lib" ] || fail "$name resolves to $where, not to the bundle"
done

Xvfb :7 -screen 0 1280x1024x24 -nolisten tcp -r -noreset >/tmp/xvfb.txt 2>&1 &
xvfb=$!
app=""
# A failed check leaves nothing running behind the chroot.
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; kill "$xvfb" 2>/dev/null' EXIT
for i in $(seq 200); do [ -e /tmp/.X11-unix/X7 ] && break; sleep 0.05; done
[ -e /tmp/.X11-unix/X7 ] || fail "Xvfb did not start: $(cat /tmp/xvfb.txt)"
# A desktop session's environment: its runtime folder (where the sound client looks for
# its server; without one it would make a folder in $TMPDIR) and a home of its own.
mkdir -m 0700 -p /tmp/xdg-runtime
export DISPLAY=:7 TMPDIR=/tmp/run HOME=/tmp/home XDG_RUNTIME_DIR=/tmp/xdg-runtime NO_AT_BRIDGE=1
ended() { ! kill -0 "$app" 2>/dev/null; }
tap() { timeout 10 xdotool windowfocus --sync "$1" keydown "$2" && sleep 0.5 && timeout 10 xdotool keyup "$2"; }

# start_confirmed FOLDER PROGRAM TITLE: starts the program from its folder (stdout and
# stderr to /tmp/PROGRAM-std*.txt) and answers its dialog with Return.
start_confirmed() {
  local dialog
  cd "$1"
  "./$2" >"/tmp/$2-stdout.txt" 2>"/tmp/$2-stderr.txt" &
  app=$!
  dialog="$(find_window 60 --name "^$3\$")"
  [ -n "$dialog" ] || fail "no $2 dialog"
  tap "$dialog" Return || fail "could not press Return in the $2 dialog"
}

# wait_log PROGRAM PATTERN WHAT: waits up to 120 s for PATTERN in the program's log.
wait_log() {
  for i in $(seq 1200); do
    grep -q "$2" "/tmp/run/$1-log.txt" 2>/dev/null && return 0
    ended && fail "$1 ended before $3: $(cat "/tmp/$1-stderr.txt")"
    sleep 0.1
  done
  fail "$3 did not happen within 120 s"
}

start_confirmed "$PKG" orvi "Orvi Velunor"
wait_log orvi "starting demo now!" "the demo started"
win="$(find_window 30 --name '^Orvi Velunor$')"
[ -n "$win" ] || fail "no demo window"
# It plays: the window's picture gets lit pixels (the plasma fades in from black).
lit=0
for i in $(seq 300); do
  if timeout 10 xwd -silent -id "$win" -out /tmp/frame.xwd 2>/dev/null; then
    eval "$(xwininfo -id "$win" | awk '/Width:/ {print "w=" $2} /Height:/ {print "h=" $2}')"
    # 32-bit pixels in the server's (little-endian) order: blue, green, red, pad.
    lit="$(tail -c $(( w * h * 4 )) /tmp/frame.xwd | od -An -v -tu1 -w4 | awk '$1 + $2 + $3 > 0 {n++} END {print n + 0}')"
    [ "$lit" -gt $(( w * h / 4 )) ] && break
  fi
  ended && fail "the program ended while playing"
  sleep 0.2
done
[ "$lit" -gt $(( w * h / 4 )) ] || fail "the demo window stayed dark ($lit lit pixels)"
tap "$win" Escape || fail "could not press Escape"
for i in $(seq 300); do ended && break; sleep 0.1; done
ended || fail "the program did not end within 30 s of Escape"
wait "$app"; rc=$?; app=""
[ "$rc" = 0 ] || fail "exit code $rc"
grep -qxF "cannot write log.txt (Read-only file system); the log goes to /tmp/run/orvi-log.txt" /tmp/orvi-stderr.txt ||
  fail "stderr does not say where the log went: $(cat /tmp/orvi-stderr.txt)"
echo "inside: ok ($lit of ${w}x${h} pixels lit)"

# The poetry disk: once the title has given way to the list (3 s), 1 opens the first
# poem and the log says so; frames have then run, each setting the caption, which must
# be the title, never the clock.
start_confirmed /media/party/poemdisk-party poemdisk Sollemar
wait_log poemdisk "uploaded [0-9]* textures" "the poetry disk loaded"
# Found by either caption, so that a clock in it is reported as such below.
win="$(find_window 30 --name '^(Sollemar$|time = )')"
[ -n "$win" ] || fail "no poetry disk window"
for i in $(seq 120); do
  grep -q "switching to poem " /tmp/run/poemdisk-log.txt && break
  ended && fail "the poetry disk ended before a poem opened"
  tap "$win" 1
  sleep 0.5
done
grep -q "switching to poem " /tmp/run/poemdisk-log.txt || fail "1 opened no poem"
caption="$(timeout 5 xdotool getwindowname "$win" 2>/dev/null)"
[ "$caption" = Sollemar ] || fail "the poetry disk's caption is '$caption', not its title: developer mode is on"
# Escape leaves the poem for the list, and the list for the end.
for i in $(seq 60); do
  ended && break
  tap "$win" Escape
  sleep 0.5
done
ended || fail "the poetry disk did not end on Escape"
wait "$app"; rc=$?; app=""
kill "$xvfb" 2>/dev/null
[ "$rc" = 0 ] || fail "the poetry disk's exit code $rc"
grep -qxF "cannot write log.txt (Read-only file system); the log goes to /tmp/run/poemdisk-log.txt" /tmp/poemdisk-stderr.txt ||
  fail "the poetry disk's stderr does not say where the log went: $(cat /tmp/poemdisk-stderr.txt)"
echo "inside: poetry disk ok"
INSIDE
} >"$T/tmp/inside.sh"
grep -q '^find_window() {' "$T/tmp/inside.sh" || fail "no find_window in tests/e2e/lib.sh"

# One mount namespace (the mounts vanish with it) and one network namespace (no network,
# and the X server's socket name cannot meet the host's servers).
unshare -m -n --propagation private bash -c '
  set -e
  party="$1"; T="$2"
  mkdir -p "$party/media/party"
  mount --bind "$T/media" "$party/media/party"
  mount -o remount,bind,ro "$party/media/party"
  mount --bind "$T/tmp" "$party/tmp"
  mount -t proc proc "$party/proc"
  mount --rbind /dev "$party/dev"
  exec chroot "$party" /bin/bash /tmp/inside.sh
' sh "$party" "$T" || fail "the run inside the party machine failed"

log="$(sed -E 's/^[0-9-]{10} [0-9:]{8}     //' "$T/tmp/run/orvi-log.txt")"
[ "$(head -n 1 <<<"$log")" = "initializing demo" ] || fail "the log does not start with the demo"
[ "$(tail -n 1 <<<"$log")" = "demo quitting.." ] || fail "the log does not end with the teardown line"
grep -qxF "starting demo now!" <<<"$log" || fail "the log lacks 'starting demo now!'"
log="$(sed -E 's/^[0-9-]{10} [0-9:]{8}     //' "$T/tmp/run/poemdisk-log.txt")"
[ "$(head -n 1 <<<"$log")" = "initializing poem disk" ] || fail "the poetry disk's log does not start with the disk"
left="$(cd "$T/tmp/run" && find . -mindepth 1 ! -name orvi-log.txt ! -name poemdisk-log.txt | sort)"
[ -z "$left" ] || fail "more than the log was written to TMPDIR: $left"
left="$(cd "$T/tmp/home" && find . -mindepth 1 | sort)"
[ -z "$left" ] || fail "files were written under HOME: $left"
echo "ok"

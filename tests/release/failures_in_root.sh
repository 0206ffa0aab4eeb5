#!/usr/bin/env bash
# failures_in_root.sh REPO_ROOT WORK_DIR: what an organiser sees when a party machine
# lacks what the release needs, each from a real run of the orvi archive (make_packages.sh)
# as the normal user "party" in a root of scripts/party-root.sh made to lack it. The roots
# stay as cached: each run sees one through an overlay whose upper layer hides a file
# (an overlay whiteout) or adds one, in a mount namespace that vanishes with it.
# The user's environment there is a fresh one: nothing of the test runner's (such as
# SDL_AUDIODRIVER) reaches the machine.
# - Debian 12 without GTK 3 (libgtk-3.so.0 hidden): the launcher's line on stderr names
#   the library and its package, a box of the launcher's title comes up on the display,
#   exit code 1, and the program never starts (no log).
# - Debian 12 without Mesa's GLX driver (libGLX_mesa.so.0 hidden): the program starts, its
#   dialog is answered, and the error box and log carry the English no-GLX line.
# - A system older than the floor: no Debian root older than glibc 2.31 can be made from
#   the mirror any more (Debian 10 left it), so the Debian 11 root reports glibc 2.28 by a
#   getconf of its own in /usr/local/bin (first on PATH); the launcher says which glibc it
#   found and which it needs, exit code 1, and the program never starts.
# Needs root (chroot, overlay mounts); exits 77 (skipped) without it.
set -euo pipefail
ROOT="$(realpath -- "$1")"; WORKDIR="$(realpath -m -- "$2")"
if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root for chroot and mounts"; exit 77; fi
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$WORKDIR/media/orvi-party/orvi" ] || fail "no unpacked archives in $WORKDIR/media (release_packages makes them)"
bookworm="$("$ROOT/scripts/party-root.sh" bookworm)" || fail "no Debian 12 party root"
bullseye="$("$ROOT/scripts/party-root.sh" bullseye)" || fail "no Debian 11 party root"
floor="$(sed -n 's/^floor="\(.*\)"$/\1/p' "$WORKDIR/media/orvi-party/orvi")"
[ -n "$floor" ] || fail "the launcher names no glibc floor"
T="$(mktemp -d)"
trap 'rm -rf --one-file-system "$T"' EXIT

# run_in ROOT UPPER SCRIPT: SCRIPT as party in ROOT seen through an overlay with UPPER on top.
run_in() {
  local lower="$1" upper="$2" script="$3"
  mkdir -p "$T/work-$$" "$T/merged"
  rm -rf "$T/work-$$"/*
  unshare -m -n --propagation private bash -c '
    set -e
    lower="$1"; upper="$2"; work="$3"; merged="$4"; media="$5"; script="$6"
    mount -t overlay overlay -o "lowerdir=$lower,upperdir=$upper,workdir=$work" "$merged"
    mkdir -p "$merged/media/party"
    mount --bind "$media" "$merged/media/party"
    mount -o remount,bind,ro "$merged/media/party"
    mount -t tmpfs -o mode=1777 tmpfs "$merged/tmp"
    mkdir -p "$merged/tmp/.X11-unix" && chmod 1777 "$merged/tmp/.X11-unix"
    cp "$script" "$merged/tmp/inside.sh"
    mount -t proc proc "$merged/proc"
    mount --rbind /dev "$merged/dev"
    exec chroot --userspec=party:party "$merged" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin /bin/bash /tmp/inside.sh
  ' sh "$lower" "$upper" "$T/work-$$" "$T/merged" "$WORKDIR/media" "$script"
}

# What every run inside starts with: the window search of the end-to-end tests, a fail
# that shows what the program said, an X server, the user's folders.
prelude() {
  sed -n '/^find_window() {$/,/^}$/p' "$ROOT/tests/e2e/lib.sh"
  cat <<'INSIDE'
set -uo pipefail
fail() { echo "FAIL (inside): $*" >&2; for f in /tmp/run/*-log.txt /tmp/stderr.txt; do [ -s "$f" ] && { echo "== $f"; tail -n 20 "$f"; } >&2; done; exit 1; }
export HOME=/home/party TMPDIR=/tmp/run XDG_RUNTIME_DIR=/tmp/xdg NO_AT_BRIDGE=1 DISPLAY=:7
mkdir -p /tmp/run && mkdir -m 0700 -p /tmp/xdg
app=""; xvfb=""
trap '[ -n "$app" ] && kill "$app" 2>/dev/null; [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null' EXIT
Xvfb :7 -screen 0 1024x768x24 -nolisten tcp -r -noreset >/tmp/xvfb.txt 2>&1 &
xvfb=$!
for i in $(seq 200); do [ -e /tmp/.X11-unix/X7 ] && break; sleep 0.05; done
[ -e /tmp/.X11-unix/X7 ] || fail "Xvfb did not start: $(cat /tmp/xvfb.txt)"
cd /media/party/orvi-party
INSIDE
}

# Debian 12 without GTK 3.
libdir=usr/lib/x86_64-linux-gnu
[ -e "$bookworm/$libdir/libgtk-3.so.0" ] || fail "the Debian 12 root has no libgtk-3.so.0 to hide"
mkdir -p "$T/no-gtk/$libdir"
mknod "$T/no-gtk/$libdir/libgtk-3.so.0" c 0 0
{
  prelude
  cat <<'INSIDE'
./orvi >/tmp/stdout.txt 2>/tmp/stderr.txt; rc=$?
[ "$rc" = 1 ] || fail "exit code $rc without GTK 3"
grep -qxF "orvi: this system lacks libgtk-3.so.0 (GTK 3 (libgtk-3-0)); install it (every desktop Linux has it) and start again." /tmp/stderr.txt ||
  fail "stderr does not name GTK 3: $(cat /tmp/stderr.txt)"
box="$(find_window 30 --name '^Orvi Velunor$')"
[ -n "$box" ] || fail "no box on the display"
[ ! -e /tmp/run/orvi-log.txt ] || fail "the program started without GTK 3"
echo "inside: $(cat /tmp/stderr.txt)"
INSIDE
} >"$T/no-gtk.sh"
run_in "$bookworm" "$T/no-gtk" "$T/no-gtk.sh" || fail "the run without GTK 3 failed"

# Debian 12 without Mesa's GLX driver.
[ -e "$bookworm/$libdir/libGLX_mesa.so.0" ] || fail "the Debian 12 root has no libGLX_mesa.so.0 to hide"
mkdir -p "$T/no-glx/$libdir"
mknod "$T/no-glx/$libdir/libGLX_mesa.so.0" c 0 0
{
  prelude
  cat <<'INSIDE'
./orvi >/tmp/stdout.txt 2>/tmp/stderr.txt &
app=$!
dialog="$(find_window 60 --name '^Orvi Velunor$')"
[ -n "$dialog" ] || fail "no dialog"
timeout 10 xdotool windowfocus --sync "$dialog" key Return || fail "could not answer the dialog"
box="$(find_window 60 --name '^Error$')"
[ -n "$box" ] || fail "no error box without GLX"
grep -qF "Cannot start OpenGL on display :7" /tmp/run/orvi-log.txt || fail "the log lacks the English no-GLX line"
grep -qF "This program needs OpenGL 2.1 through GLX" /tmp/run/orvi-log.txt || fail "the English line does not say what is needed"
kill -TERM "$app"
for i in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "SIGTERM did not end the program while its box was up"
app=""
echo "inside: $(grep -F "Cannot start OpenGL" /tmp/run/orvi-log.txt | sed -E 's/^[0-9-]{10} [0-9:]{8} +//')"
INSIDE
} >"$T/no-glx.sh"
run_in "$bookworm" "$T/no-glx" "$T/no-glx.sh" || fail "the run without GLX failed"

# A glibc below the floor.
mkdir -p "$T/old/usr/local/bin"
printf '#!/bin/sh\n[ "$1" = GNU_LIBC_VERSION ] && { echo "glibc 2.28"; exit 0; }\nexec /usr/bin/getconf "$@"\n' >"$T/old/usr/local/bin/getconf"
chmod 0755 "$T/old/usr/local/bin/getconf"
{
  echo "FLOOR=$floor"
  prelude
  cat <<'INSIDE'
export PATH=/usr/local/bin:/usr/bin:/bin
[ "$(getconf GNU_LIBC_VERSION)" = "glibc 2.28" ] || fail "the root does not report glibc 2.28"
./orvi >/tmp/stdout.txt 2>/tmp/stderr.txt; rc=$?
[ "$rc" = 1 ] || fail "exit code $rc on glibc 2.28"
grep -qxF "orvi: this system's GNU C library (glibc) is 2.28; this release needs glibc $FLOOR or newer (Debian 11, Ubuntu 20.04 or newer; see README.txt)." /tmp/stderr.txt ||
  fail "stderr does not say the glibc is too old: $(cat /tmp/stderr.txt)"
[ -n "$(find_window 30 --name '^Orvi Velunor$')" ] || fail "no box on the display"
[ ! -e /tmp/run/orvi-log.txt ] || fail "the program started on glibc 2.28"
echo "inside: $(cat /tmp/stderr.txt)"
INSIDE
} >"$T/old.sh"
run_in "$bullseye" "$T/old" "$T/old.sh" || fail "the run on an old glibc failed"
echo ok

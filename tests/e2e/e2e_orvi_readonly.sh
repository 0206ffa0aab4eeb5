#!/usr/bin/env bash
# A party machine's run: the program and its data on read-only media (a read-only bind
# mount), developer mode off.
# 1. Started in that folder: the log goes to $TMPDIR/orvi-log.txt with one line on stderr
#    saying so, the demo plays with the cursor hidden over its window, nothing else is
#    written (neither in $TMPDIR nor in $HOME), Escape ends it with exit code 0.
# 2. Started from another (writable) folder that has no data/: it reads the data/ beside
#    the program, writes log.txt in the working folder, and Alt+F4 ends it with 0.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"
need_tool PROBE x11_probe

start_xvfb
new_workdir no-data
MEDIA="$WORK/media"; MOUNT="$WORK/mnt"; TMP="$WORK/tmp"; HOMEDIR="$WORK/home"; ELSEWHERE="$WORK/elsewhere"
mkdir -p "$MEDIA" "$MOUNT" "$TMP" "$HOMEDIR" "$ELSEWHERE"
# A login session's runtime folder, as a desktop gives one: without it the sound server's
# client library keeps its socket folder in TMPDIR, which is not the program's doing.
RUNDIR="$WORK/run"; mkdir -m 700 -p "$RUNDIR"
cp "$ORVI" "$MEDIA/orvi"
cp -r "$ROOT/data" "$MEDIA/data"
sed -i -E 's/^([[:space:]]*developermode[[:space:]]*=).*/\1 false/' "$MEDIA/data/script.txt"
grep -qE '^[[:space:]]*developermode = false' "$MEDIA/data/script.txt" || fail "could not switch developer mode off"

# The probe must see a cursor where one is shown: the server's own over the bare root.
timeout 10 xdotool mousemove 5 5 >/dev/null 2>&1
[ "$(timeout 10 "$PROBE" cursor)" = visible ] || fail "the probe sees no cursor over the root window"

# Runs the program in a mount namespace of its own where MEDIA is mounted read-only on
# MOUNT; the mount vanishes with the program. Without root, a user namespace lends the
# right to mount.
# start_readonly CWD PROGRAM
start_readonly() {
  local ns=(unshare -m --propagation private)
  [ "$(id -u)" = 0 ] || ns=(unshare -r -m --propagation private)
  (cd / && exec env TMPDIR="$TMP" HOME="$HOMEDIR" XDG_CACHE_HOME= XDG_CONFIG_HOME= XDG_RUNTIME_DIR="$RUNDIR" "${ns[@]}" sh -c '
      mount --bind "$1" "$2" && mount -o remount,bind,ro "$2" && cd "$3" && exec "$4"
    ' sh "$MEDIA" "$MOUNT" "$1" "$2" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt") &
  APP_PID=$!
}

# wait_log FILE LINE: waits until the log FILE holds the message LINE.
wait_log() {
  local i
  for i in $(seq 900); do
    [ -f "$1" ] && grep -qxF -- "$2" <<<"$(sed -E 's/^[0-9-]{10} [0-9:]{8}     //' "$1")" && return 0
    [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null && { cat "$WORK/stderr.txt" >&2; fail "the program ended before '$2' was logged in $1"; }
    sleep 0.1
  done
  fail "'$2' was not logged in $1 within 90 s"
}

# The demo window outside developer mode: captioned with the production title, like the
# dialog before it, which is gone once the demo has started.
party_window() {
  local id
  id="$(find_window 30 --name '^Orvi Velunor$')"
  [ -n "$id" ] || fail "no demo window"
  echo "$id"
}

# --- 1. From the read-only folder itself.
start_readonly "$MOUNT" ./orvi
press '^Orvi Velunor$' Return
wait_log "$TMP/orvi-log.txt" "starting demo now!"
[ -e "$MEDIA/log.txt" ] && fail "a log.txt appeared on the read-only media"
grep -qxF "cannot write log.txt (Read-only file system); the log goes to $TMP/orvi-log.txt" "$WORK/stderr.txt" ||
  { cat "$WORK/stderr.txt" >&2; fail "stderr does not say where the log went"; }
[ "$(grep -c 'the log goes to' "$WORK/stderr.txt")" = 1 ] || fail "more than one line about the log"
win="$(party_window)"
timeout 10 xdotool mousemove --window "$win" 200 150 >/dev/null 2>&1 || fail "could not move the pointer over the window"
sleep 0.2
cursor="$(timeout 10 "$PROBE" cursor)"
[ "$cursor" = hidden ] || fail "the cursor is $cursor over the demo window with developer mode off"
tap "$win" Escape
wait_app 30
[ "$RC" = 0 ] || fail "exit code $RC after Escape"
log="$(sed -E 's/^[0-9-]{10} [0-9:]{8}     //' "$TMP/orvi-log.txt")"
[ "$(head -n 1 <<<"$log")" = "initializing demo" ] || fail "the log does not start with the demo"
[ "$(tail -n 1 <<<"$log")" = "demo quitting.." ] || fail "the log does not end with the teardown line"
left="$(cd "$TMP" && find . -mindepth 1 ! -name orvi-log.txt | sort)"
[ -z "$left" ] || fail "more than the log was written to TMPDIR: $left"
left="$(cd "$HOMEDIR" && find . -mindepth 1 | sort)"
[ -z "$left" ] || fail "files were written under HOME: $left"

# --- 2. From a writable folder without data/: the data beside the program is used.
rm -f "$TMP/orvi-log.txt"
start_readonly "$ELSEWHERE" "$MOUNT/orvi"
press '^Orvi Velunor$' Return
wait_log "$ELSEWHERE/log.txt" "starting demo now!"
first="$(sed -E 's/^[0-9-]{10} [0-9:]{8}     //' "$ELSEWHERE/log.txt" | head -n 1)"
[ "$first" = "no data/ in the working folder, reading the data/ beside the program in $MOUNT" ] ||
  fail "first log line is '$first'"
[ -e "$TMP/orvi-log.txt" ] && fail "the log went to TMPDIR although the working folder is writable"
win="$(party_window)"
key_down "$win" alt+F4
wait_app 30
timeout 10 xdotool keyup alt+F4 >/dev/null 2>&1
[ "$RC" = 0 ] || fail "exit code $RC after Alt+F4"
[ "$(sed -E 's/^[0-9-]{10} [0-9:]{8}     //' "$ELSEWHERE/log.txt" | tail -n 1)" = "demo quitting.." ] ||
  fail "the log does not end with the teardown line after Alt+F4"
[ "$(ls -A "$ELSEWHERE")" = "log.txt" ] || fail "more than log.txt in the working folder: $(ls -A "$ELSEWHERE")"
echo "ok"

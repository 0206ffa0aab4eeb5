#!/usr/bin/env bash
# Failures a party organiser meets, said in plain English: a DISPLAY that names a server
# nobody runs is named on stderr; on an X server without GLX the dialog is answered, the
# box keeps the original line and adds an English one (both in the log too), and SIGTERM
# ends the program while the box waits for its answer.
# Run as: bash e2e_orvi_plain_failures.sh ORVI REPO_ROOT
ORVI="$(realpath -- "$1")"; ROOT="$(realpath -- "$2")"
source "$(dirname "$0")/lib.sh"
trap 'cleanup; rm -rf "${WORK:-}"' EXIT

new_workdir
# A display number with no server behind it.
silent=":$(( 400 + RANDOM % 100 ))"
while [ -e "/tmp/.X11-unix/X${silent#:}" ]; do silent=":$(( ${silent#:} + 1 ))"; done
set +e
out="$(cd "$WORK" && DISPLAY="$silent" timeout 60 "$ORVI" 2>&1 >/dev/null)"
rc=$?
set -e
[ "$rc" = 1 ] || fail "exit code $rc with DISPLAY=$silent"
grep -qF "cannot open the display: the X11 display $silent does not answer" <<<"$out" ||
  fail "stderr does not name the silent display: $out"

# An X server without the GLX extension.
start_xvfb -extension GLX
(cd "$WORK" && exec "$ORVI" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt") &
APP_PID=$!
press "^Orvi Velunor\$" Return
box="$(find_window 60 --name '^Error$')"
[ -n "$box" ] || fail "no error box on a display without GLX: $(cat "$WORK/log.txt" 2>/dev/null)"
grep -qF "GLWindow::createWindow(): ei voinut luoda device contexia!" "$WORK/log.txt" || fail "the log lacks the original line"
grep -qF "Cannot start OpenGL on display $DISPLAY" "$WORK/log.txt" || fail "the log lacks the English line"
grep -qF "This program needs OpenGL 2.1 through GLX" "$WORK/log.txt" || fail "the English line does not say what is needed"
kill -TERM "$APP_PID"
for _ in $(seq 100); do kill -0 "$APP_PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$APP_PID" 2>/dev/null && fail "SIGTERM did not end the program while its box was up"
APP_PID=""
echo "ok"

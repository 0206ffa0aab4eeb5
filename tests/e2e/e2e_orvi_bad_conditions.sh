#!/usr/bin/env bash
# Bad conditions end cleanly: no display, no data folder, an empty script, and a
# display without GLX (no GL context can be made).
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"

# No display: one clear line on stderr and a non-zero exit.
new_workdir no-data
(cd "$WORK" && env -u DISPLAY -u WAYLAND_DISPLAY "$ORVI" >"$WORK/stdout.txt" 2>"$WORK/stderr.txt")
rc=$?
[ "$rc" != 0 ] || fail "no display: exit code 0"
[ "$(wc -l <"$WORK/stderr.txt")" = 1 ] || fail "no display: stderr is not one line: $(cat "$WORK/stderr.txt")"
grep -q "cannot open the display" "$WORK/stderr.txt" || fail "no display: unclear message"
rm -rf "$WORK"

start_xvfb

# No data folder: the script cannot be opened, the demo still comes up and ends at
# once (end time 0).
new_workdir no-data
start_app
press '^Orvi Velunor$' Return
wait_app 60; rc="$RC"
[ "$rc" = 0 ] || fail "no data: exit code $rc"
expect_in_order "initializing demo" "loading script data/script.txt" \
  "ScriptLoader::readFile() - cannot open file data/script.txt for reading!" \
  "cannot open script file data/script.txt for reading!" "Parsing done!" \
  "window created, starting up openGL" "starting demo now!" "demo stopped!" "demo quitting.."
rm -rf "$WORK"

# An empty script: same clean run.
new_workdir with-data
: >"$WORK/data/script.txt"
start_app
press '^Orvi Velunor$' Return
wait_app 60; rc="$RC"
[ "$rc" = 0 ] || fail "empty script: exit code $rc"
expect_in_order "loading script data/script.txt" "Parsing done!" "starting demo now!" "demo quitting.."
rm -rf "$WORK"
xvfb_stop

# No GLX on the display: the window cannot get a GL context. The error box is
# answered, the program ends non-zero with the failure in the log.
start_xvfb -extension GLX
new_workdir with-data
start_app
press '^Orvi Velunor$' Return
press_box Error Return
wait_app 60; rc="$RC"
[ "$rc" != 0 ] || fail "no GL: exit code 0"
expect_in_order "sound loaded, creating window" "ERROR! could not create window!" "" \
  "ERROR! could not create window!" "demo quitting.."
expect_not_in_log "starting demo now!"
echo "ok"

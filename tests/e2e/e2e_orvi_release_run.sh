#!/usr/bin/env bash
# The program with developer mode off, as a viewer runs it (fullscreen, as the dialog
# offers then): it plays until Escape and never builds the developer GUI, so its log has
# no "created slider" lines.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"

start_xvfb
new_workdir with-data
sed -i 's/developermode = true/developermode = false/' "$WORK/data/script.txt"
grep -q "developermode = false" "$WORK/data/script.txt" || fail "the script's developer mode was not switched off"
start_app
press '^Orvi Velunor$' Return
wait_started
# The demo window bears the title as the dialog did; the dialog's window is unmapped by now.
press '^Orvi Velunor$' Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
expect_in_order "starting demo now!" "demo stopped!" "demo quitting.."
n="$(grep -c "created slider" "$WORK/log.txt" || true)"
[ "$n" = 0 ] || fail "the log has $n \"created slider\" lines"
echo "ok"

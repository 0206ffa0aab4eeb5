#!/usr/bin/env bash
# Cancelling the dialog: no window opens, the log ends with the demo construction
# lines and the teardown line, the exit code is 0.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"

start_xvfb
new_workdir with-data
start_app
press '^Orvi Velunor$' Escape
wait_app 30; rc="$RC"
[ "$rc" = 0 ] || fail "exit code $rc"

first="$(log_messages | head -n 1)"
[ "$first" = "initializing demo" ] || fail "first line is '$first'"
expect_in_order "initializing demo" "loading script data/script.txt" "Parsing done!" "demo quitting.."
[ "$(log_messages | tail -n 1)" = "demo quitting.." ] || fail "log does not end with the teardown line"
[ "$(log_messages | tail -n 2 | head -n 1)" = "Parsing done!" ] || fail "lines between the script and teardown"
expect_not_in_log "sound loaded, creating window"
echo "ok"

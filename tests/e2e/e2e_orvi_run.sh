#!/usr/bin/env bash
# The real program: the dialog is confirmed, a GL window opens, Escape ends the loop,
# the exit code is 0 and log.txt holds start-up and shutdown in order.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"

start_demo
press '^time = ' Escape
wait_app 60; rc="$RC"
[ "$rc" = 0 ] || fail "exit code $rc"

expect_in_order \
  "initializing demo" \
  "loading script data/script.txt" \
  "created a timeline entry for scene \"orvi\" at [0,90000]" \
  "Parsing done!" \
  "sound loaded, creating window" \
  "window created, starting up openGL" \
  "openGL started, starting up GLEW" \
  "loading sound orvi.ogg" \
  "starting demo now!" \
  "demo stopped!" \
  "demo quitting.."
expect_not_in_log "cannot initialize GLEW!"
# The developer GUI was never shown, so it was never built.
n="$(grep -c "created slider" "$WORK/log.txt" || true)"
[ "$n" = 0 ] || fail "the log has $n \"created slider\" lines"
[ "$(log_messages | tail -n 1)" = "demo quitting.." ] || fail "log does not end with the teardown line"
echo "ok"

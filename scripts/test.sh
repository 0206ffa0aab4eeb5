#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test. Starts a virtual X
# server (Xvfb) when there is no display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  done
  for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${DISPLAY#:}" ] && break
    sleep 0.1
  done
fi
# No sound card here: SDL's dummy driver keeps the audio path real but silent.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
cd "$root/build"
ctest --output-on-failure -j"$(nproc)" "$@"

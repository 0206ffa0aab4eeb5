#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and runs every test. The tests that draw
# run on private virtual X servers (Xvfb), never on the user's display.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

# The GL and end-to-end tests each start their own Xvfb of a known size; none of them
# may draw on the user's screen, whatever DISPLAY says.
unset DISPLAY WAYLAND_DISPLAY
# No sound card here: SDL's dummy driver keeps the audio path real but silent.
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
cd "$root/build"
ctest --output-on-failure -j"$(nproc)" "$@"

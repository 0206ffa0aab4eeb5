#!/usr/bin/env bash
# The player as a user gets it: the engine installed into a scratch prefix, a folder
# written by scripts/new-production.sh --data-only outside the repository, and
# PREFIX/bin/orvi-play started in that folder with no argument under Xvfb. Its dialog
# carries the folder's name; answered, the script's shader scene plays (the log says so,
# in order) and draws its rings, read back from the window; Escape ends it with exit
# code 0. The install also holds what orvi-package builds a data-only release from.
# Run as: bash installed_player.sh BUILD_DIR REPO_ROOT
BUILD="$(realpath -- "$1")"; ROOT="$(realpath -- "$2")"
ORVI="$BUILD/orvi-play"
source "$(dirname "$0")/../e2e/lib.sh"
GRAB="$BUILD/grab_screen"
[ -x "$GRAB" ] || fail "no grab_screen in $BUILD"

SCRATCH="$(mktemp -d)"
trap 'cleanup; rm -rf "$SCRATCH"' EXIT
PREFIX="$SCRATCH/prefix"
WORK="$SCRATCH/lantern"

cmake --install "$BUILD" --prefix "$PREFIX" >"$SCRATCH/install.txt" 2>&1 \
  || { cat "$SCRATCH/install.txt" >&2; fail "cmake --install failed"; }
PLAYER="$PREFIX/bin/orvi-play"
[ -x "$PLAYER" ] || fail "no bin/orvi-play installed"
for file in CMakeLists.txt orvi_play_main.cpp; do
  [ -f "$PREFIX/share/orvi-engine/player/$file" ] || fail "no share/orvi-engine/player/$file installed"
done
"$PLAYER" --help | grep -qx "usage: orvi-play \[DIR\]" || fail "the installed orvi-play --help: $("$PLAYER" --help 2>&1 | head -n 3)"

"$ROOT/scripts/new-production.sh" --data-only lantern "$WORK" >/dev/null || fail "new-production.sh --data-only failed"

start_xvfb
export SDL_AUDIODRIVER=dummy
(cd "$WORK" && exec "$PLAYER" >"$SCRATCH/stdout.txt" 2>"$SCRATCH/stderr.txt") &
APP_PID=$!
press '^lantern$' Return
wait_started 120
window="$(demo_window)"
# The rings are up once the script's fade-in (2 s) is over.
wait_caption_time "$window" 2500 60
eval "$(timeout 10 xdotool getwindowgeometry --shell "$window" 2>/dev/null | head -n 5)"
picture="$("$GRAB" --region "$X" "$Y" "$WIDTH" "$HEIGHT" --png "$SCRATCH/rings.png")" || fail "grab_screen failed"
echo "$picture"
[ "$(field "$picture" colours)" -gt 20 ] || fail "the installed player draws no rings: $picture"
blue="$(awk '{for (i = 1; i < NF; i++) if ($i == "mean") print int($(i + 3))}' <<<"$picture")"
[ "${blue:-0}" -ge 5 ] || fail "the rings are not blue: $picture"

hold_key "$window" Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
expect_in_order "loading script data/script.txt" "added scene \"rings\" to the demo" "starting demo now!" \
  "demo stopped!" "demo quitting.."
echo "ok"

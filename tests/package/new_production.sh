#!/usr/bin/env bash
# A production of one's own, built outside the repository: the engine is installed into
# a scratch prefix, scripts/new-production.sh writes a production into a scratch folder,
# plain CMake builds it against the prefix, and the program runs under Xvfb with its
# dialog answered: it starts, plays its own music on SDL's disk driver (the samples
# written are not silence), draws a picture that is not flat, reloads its saved script,
# and ends with exit code 0 on Escape. Its capture program renders a second of it.
# Run as: bash new_production.sh BUILD_DIR REPO_ROOT
BUILD="$(realpath -- "$1")"; ROOT="$(realpath -- "$2")"
ORVI="$BUILD/orvi"
source "$(dirname "$0")/../e2e/lib.sh"
GRAB="$BUILD/grab_screen"
[ -x "$GRAB" ] || fail "no grab_screen in $BUILD"

SCRATCH="$(mktemp -d)"
trap 'cleanup; rm -rf "$SCRATCH"' EXIT
PREFIX="$SCRATCH/prefix"
NAME=pulsetest
WORK="$SCRATCH/$NAME"

# The engine as a user gets it: the library, its headers and the CMake package.
cmake --install "$BUILD" --prefix "$PREFIX" >"$SCRATCH/install.txt" 2>&1 \
  || { cat "$SCRATCH/install.txt" >&2; fail "cmake --install failed"; }
[ -n "$(find "$PREFIX" -name OrviEngineConfig.cmake)" ] || fail "no OrviEngineConfig.cmake installed"
[ -f "$PREFIX/include/orvi-engine/run/RunProduction.h" ] || fail "no engine headers installed"

"$ROOT/scripts/new-production.sh" --help | grep -q "^usage: scripts/new-production.sh NAME DIR" \
  || fail "new-production.sh --help"
"$ROOT/scripts/new-production.sh" "$NAME" "$WORK" || fail "new-production.sh failed"
[ -f "$WORK/data/audio/music.ogg" ] || fail "no music in the new production"
if grep -rq '@NAME@' "$WORK/CMakeLists.txt" "$WORK/src" "$WORK/data/script.txt"; then
  fail "a placeholder is left in the new production"
fi

# Plain CMake against the prefix; the compiler cache, when there is one, only saves time.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$WORK" -B "$WORK/build" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${launcher[@]}" >"$SCRATCH/configure.txt" 2>&1 \
  || { cat "$SCRATCH/configure.txt" >&2; fail "configuring the new production failed"; }
cmake --build "$WORK/build" -j2 >"$SCRATCH/build.txt" 2>&1 \
  || { cat "$SCRATCH/build.txt" >&2; fail "building the new production failed"; }
[ -x "$WORK/build/$NAME" ] && [ -x "$WORK/build/$NAME-capture" ] || fail "the programs were not built"

start_xvfb
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$SCRATCH/heard.raw"
(cd "$WORK" && exec "./build/$NAME" >"$SCRATCH/stdout.txt" 2>"$SCRATCH/stderr.txt") &
APP_PID=$!
press "^$NAME\$" Return
wait_started 120
window="$(demo_window)"
# The fade-in of the script's "fadein" event is over at 2 s.
wait_caption_time "$window" 2500 120

picture="$("$GRAB")" || fail "grab_screen failed"
echo "$picture"
stddev="$(awk '{for (i = 1; i < NF; i++) if ($i == "stddev") print int($(i + 1))}' <<<"$picture")"
colours="$(awk '{for (i = 1; i < NF; i++) if ($i == "colours") print $(i + 1)}' <<<"$picture")"
[ "${stddev:-0}" -ge 10 ] && [ "${colours:-0}" -ge 50 ] || fail "the picture is flat: $picture"

# Reload on save: a saved script is read again while the production runs.
sed -i 's/float rings = 6/float rings = 3/' "$WORK/data/script.txt"
for _ in $(seq 300); do
  grep -q "file saved, reloading data/script.txt" "$WORK/log.txt" && break
  sleep 0.1
done
grep -q "file saved, reloading data/script.txt" "$WORK/log.txt" || fail "the saved script was not reloaded"

hold_key "$window" Escape
wait_app 60
[ "$RC" = 0 ] || fail "exit code $RC"
expect_in_order "loading sound music.ogg" "starting demo now!" "demo stopped!" "demo quitting.."
expect_not_in_log "Cannot load sound stream data/audio/music.ogg"

# The music reached the output: the disk driver's file holds more than silence.
[ -s "$SCRATCH/heard.raw" ] || fail "nothing was played on the disk driver"
loud="$(tr -d '\000' <"$SCRATCH/heard.raw" | wc -c)"
[ "$loud" -ge 44100 ] || fail "the music played as silence ($loud non-zero bytes)"

# The capture program renders the production with its music.
if command -v ffmpeg >/dev/null; then
  (cd "$WORK" && timeout 300 "./build/$NAME-capture" --size 160x120 --fps 10 --to 1000 --out one.mp4) \
    >"$SCRATCH/capture.txt" 2>&1 || { cat "$SCRATCH/capture.txt" >&2; fail "the capture failed"; }
  grep -q "wrote one.mp4: 10 frames, 160x120 at 10 fps" "$SCRATCH/capture.txt" \
    || { cat "$SCRATCH/capture.txt" >&2; fail "the capture did not write its 10 frames"; }
fi
echo "ok"

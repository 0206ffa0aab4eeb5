#!/usr/bin/env bash
# Writes a new production folder from the template in templates/production/.
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: scripts/new-production.sh NAME DIR
       scripts/new-production.sh --data-only NAME DIR

Writes a new production called NAME into the folder DIR (created; it must not exist or
must be empty), from the template in templates/production/:

  CMakeLists.txt          builds NAME and NAME-capture with find_package(OrviEngine)
  src/main.cpp            the program: one call to runProduction
  src/capture_main.cpp    the capture program: one call to runCapture
  src/Production.cpp      the production's title, data folder and scenes
  src/PulseScene.cpp      a scene drawing data/shaders/pulse.* on the script's beats
  data/script.txt         timeline, beat, event, triggers and parameters
  data/audio/music.ogg    16 s of music at 120 BPM (made by tools/make_template_music)
  data/splines/testispline.txt  the spline the overlay's spline editor edits

NAME is a letter followed by letters, digits, '_' or '-'; it names the program, its
CMake project and the window. Build and run the new folder against the installed engine:

  cmake --install build --prefix PREFIX            # once, in this repository
  cmake -S DIR -B DIR/build -DCMAKE_PREFIX_PATH=PREFIX
  cmake --build DIR/build
  cd DIR && ./build/NAME

See docs/making-a-production.md.

With --data-only the folder holds data alone, from templates/dataonly/, and plays with
the engine's player, orvi-play (no C++, nothing to build):

  data/script.txt         a shader scene "rings" on the timeline, on the beat "main",
                          with the parameters of namespace rings and the track rings:bright
  data/shaders/rings.frag the scene's fragment shader
  data/tracks/rings-3Abright.track  the sync track, 0 at the start to 1 at 16 s
  data/audio/music.ogg    the template's 16 s of music at 120 BPM
  data/splines/testispline.txt, data/fonts, graphics  as above

  cd DIR && orvi-play          # or: orvi-play DIR
  orvi-play --capture --out NAME.mp4 DIR
  orvi-package DIR             # the release: DIR/dist/NAME-VERSION-linux-x86_64.tar.gz

See docs/data-only.md.
USAGE
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
esac
data_only=""
if [ "${1:-}" = --data-only ]; then
  data_only=1
  shift
fi
if [ "$#" -ne 2 ]; then
  usage >&2
  exit 2
fi
name="$1"
dir="$2"
if ! [[ "$name" =~ ^[A-Za-z][A-Za-z0-9_-]*$ ]]; then
  echo "new-production.sh: NAME must be a letter followed by letters, digits, '_' or '-': '$name'" >&2
  exit 2
fi
if [ -e "$dir" ] && [ -n "$(ls -A -- "$dir" 2>/dev/null)" ]; then
  echo "new-production.sh: $dir exists and is not empty" >&2
  exit 1
fi

root="$(cd "$(dirname "$0")/.." && pwd)"
template="$root/templates/production"
[ -d "$template" ] || { echo "new-production.sh: no template at $template" >&2; exit 1; }

mkdir -p -- "$dir"
if [ -n "$data_only" ]; then
  # Data alone: the data-only template, with the C++ template's music and spline.
  dataonly="$root/templates/dataonly"
  [ -d "$dataonly" ] || { echo "new-production.sh: no template at $dataonly" >&2; exit 1; }
  cp -R -- "$dataonly/." "$dir/"
  mkdir -p -- "$dir/data/audio" "$dir/data/splines"
  cp -- "$template/data/audio/music.ogg" "$dir/data/audio/"
  cp -- "$template/data/splines/testispline.txt" "$dir/data/splines/"
  # The player reads its data/ only: the developer overlay's font goes with it.
  mkdir -p -- "$dir/data/fonts" "$dir/data/graphics"
  cp -- "$root/data/fonts/testi.fnt" "$dir/data/fonts/"
  cp -- "$root/data/graphics/testi_0.png" "$dir/data/graphics/"
else
  cp -R -- "$template/." "$dir/"
fi
# A C++ production's developer overlay font, post-processing programs and render targets
# and spline preview come from the engine's installed data (PREFIX/share/orvi-engine/data);
# a file of the same name in data/ overrides the engine's.

# The name goes into every text file of the template.
while IFS= read -r -d '' file; do
  case "$file" in
    *.ogg|*.png|*.jpg|*.fnt|*.track) continue ;;
  esac
  if grep -q '@NAME@' -- "$file"; then
    sed -i "s/@NAME@/$name/g" -- "$file"
  fi
done < <(find "$dir" -type f -print0)

echo "wrote the production $name into $dir"

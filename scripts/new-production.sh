#!/usr/bin/env bash
# Writes a new production folder from the template in templates/production/.
set -euo pipefail

usage() {
  cat <<'USAGE'
usage: scripts/new-production.sh NAME DIR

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
USAGE
}

case "${1:-}" in
  -h|--help) usage; exit 0 ;;
esac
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
cp -R -- "$template/." "$dir/"
# The developer overlay's font, the post-processing programs and render targets and the
# spline preview come from the engine's installed data (PREFIX/share/orvi-engine/data);
# a file of the same name in data/ overrides the engine's.

# The name goes into every text file of the template.
while IFS= read -r -d '' file; do
  case "$file" in
    *.ogg|*.png|*.jpg|*.fnt) continue ;;
  esac
  if grep -q '@NAME@' -- "$file"; then
    sed -i "s/@NAME@/$name/g" -- "$file"
  fi
done < <(find "$dir" -type f -print0)

echo "wrote the production $name into $dir"

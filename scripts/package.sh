#!/usr/bin/env bash
# package.sh [--help] [--video] [--version V] [PRODUCTION]: the repository's productions
# through the engine's one release path: installs the engine from build-release/ into
# build-release/prefix and runs its orvi-package on productions/PRODUCTION.
set -euo pipefail

usage() {
  cat <<'HELP'
Usage: scripts/package.sh [--help] [--video] [--version VERSION] [PRODUCTION]

Builds and installs the engine (Release, build-release/, into build-release/prefix), then
runs the installed `orvi-package productions/PRODUCTION` (orvi, the default, or poemdisk),
which writes dist/NAME-VERSION-linux-x86_64.tar.gz with its checksum and README
(`orvi-package --help` says what the archive holds). --video also renders the fallback
video. VERSION defaults to `git describe --tags --always --dirty`.

Environment: ORVI_RELEASE_BUILD (build folder, default build-release/),
ORVI_DIST (output folder, default dist/).
HELP
}

root="$(cd "$(dirname "$0")/.." && pwd)"
version=""; name=""; video=()
while [ $# -gt 0 ]; do
  case "$1" in
    --help|-h) usage; exit 0 ;;
    --video) video=(--video); shift ;;
    --version) [ $# -ge 2 ] || { usage >&2; exit 2; }; version="$2"; shift 2 ;;
    -*) usage >&2; exit 2 ;;
    *) [ -z "$name" ] || { usage >&2; exit 2; }; name="$1"; shift ;;
  esac
done
name="${name:-orvi}"
case "$name" in
  orvi|poemdisk) ;;
  *) echo "package.sh: unknown production '$name' (orvi or poemdisk)" >&2; exit 2 ;;
esac
[ -n "$version" ] || version="$(git -C "$root" describe --tags --always --dirty 2>/dev/null || echo unknown)"
build="${ORVI_RELEASE_BUILD:-$root/build-release}"
dist="${ORVI_DIST:-$root/dist}"
echo "package.sh: building and installing the engine (Release) in $build"
build_log="$(mktemp)"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DENGINE_BUILD_TESTS=OFF &&
       cmake --build "$build" --target engine -j"$(nproc)" &&
       cmake --install "$build" --prefix "$build/prefix"; } >"$build_log" 2>&1; then
  tail -n 60 "$build_log" >&2
  rm -f "$build_log"
  echo "package.sh: the engine's build failed" >&2
  exit 1
fi
rm -f "$build_log"
ORVI_RELEASE_BUILD="$build/$name" exec "$build/prefix/bin/orvi-package" "$root/productions/$name" \
  --version "$version" --out "$dist" "${video[@]}"

#!/usr/bin/env bash
# package.sh [--help] [--windows] [--video] [--version V] [--dir FOLDER] [PRODUCTION]: the repository's
# productions (or any production folder) through the engine's one release path: builds and
# installs the engine, then runs its orvi-package on the production, in the Debian 11
# build root (scripts/build-root.sh) so that the release runs on glibc 2.31 and newer.
set -euo pipefail

usage() {
  cat <<'HELP'
Usage: scripts/package.sh [--help] [--windows] [--video] [--version VERSION] [--dir FOLDER] [PRODUCTION]

Builds and installs the engine (Release, in build-release/, into build-release/prefix),
then runs the installed `orvi-package productions/PRODUCTION` (orvi, the default, or
poemdisk), or `orvi-package FOLDER` for a production folder of its own (one made with
scripts/new-production.sh, with or without --data-only), which writes
dist/NAME-VERSION-linux-x86_64.tar.gz with its checksum and README (`orvi-package --help`
says what the archive holds; a data-only folder ships with the engine's player). --video
also renders the fallback video. VERSION defaults to `git describe --tags --always --dirty`.

--windows packs for Windows instead: scripts/build-windows.sh builds the engine with
MinGW-w64 (its dependencies cached once), and the Windows engine's orvi-package writes
dist/NAME-VERSION-windows-x86_64.zip (the program, its DLLs, data/, README.txt) with its
checksum and README.

Where it builds: in the Debian 11 root of scripts/build-root.sh (made once, cached), with
the sources mounted read-only, so the archive needs glibc 2.31 (Debian 11, Ubuntu 20.04)
or newer. ORVI_BUILD_ROOT=none builds on this machine instead; the floor is then this
machine's (2.35 on Debian 12). Building in the root needs root (chroot, mounts).

Environment: ORVI_RELEASE_BUILD (build folder, default build-release/ (the root's builds
in its debian11/), or build-release-host/ with ORVI_BUILD_ROOT=none), ORVI_DIST (output folder, default dist/),
ORVI_BUILD_ROOT (a root's path, "none", or empty for scripts/build-root.sh).
HELP
}

root="$(cd "$(dirname "$0")/.." && pwd)"
version=""; name=""; video=(); production_dir=""; windows=""
while [ $# -gt 0 ]; do
  case "$1" in
    --help|-h) usage; exit 0 ;;
    --video) video=(--video); shift ;;
    --windows) windows=1; shift ;;
    --version) [ $# -ge 2 ] || { usage >&2; exit 2; }; version="$2"; shift 2 ;;
    --dir) [ $# -ge 2 ] || { usage >&2; exit 2; }; production_dir="$2"; shift 2 ;;
    -*) usage >&2; exit 2 ;;
    *) [ -z "$name" ] || { usage >&2; exit 2; }; name="$1"; shift ;;
  esac
done
if [ -n "$production_dir" ]; then
  [ -z "$name" ] || { echo "package.sh: a PRODUCTION or --dir, not both" >&2; exit 2; }
  [ -f "$production_dir/CMakeLists.txt" ] || [ -f "$production_dir/data/script.txt" ] ||
    { echo "package.sh: $production_dir has no CMakeLists.txt nor data/script.txt" >&2; exit 2; }
  production_dir="$(cd -- "$production_dir" && pwd)"
  name="$(basename -- "$production_dir")"
else
  name="${name:-orvi}"
  case "$name" in
    orvi|poemdisk) ;;
    *) echo "package.sh: unknown production '$name' (orvi or poemdisk)" >&2; exit 2 ;;
  esac
  production_dir="$root/productions/$name"
fi
[ -n "$version" ] || version="$(git -C "$production_dir" describe --tags --always --dirty 2>/dev/null || echo unknown)"
# The archive's file times: the production's last commit, else now.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$production_dir" log -1 --format=%ct 2>/dev/null || date +%s)}"
dist="${ORVI_DIST:-$root/dist}"
mkdir -p "$dist"
dist="$(cd -- "$dist" && pwd)"
build_root="${ORVI_BUILD_ROOT:-}"

if [ -n "$windows" ]; then
  [ ${#video[@]} = 0 ] || { echo "package.sh: --windows makes no video (the Linux package's serves both)" >&2; exit 2; }
  windows_build="${ORVI_WINDOWS_BUILD:-$root/build-windows}"
  ORVI_WINDOWS_BUILD="$windows_build" "$root/scripts/build-windows.sh" >/dev/null ||
    { echo "package.sh: the Windows build failed (scripts/build-windows.sh)" >&2; exit 1; }
  ORVI_RELEASE_BUILD="${ORVI_RELEASE_BUILD:-$windows_build/release}/$name" exec "$windows_build/engine-prefix/bin/orvi-package" \
    "$production_dir" --version "$version" --out "$dist"
fi

if [ "$build_root" = none ]; then
  build="${ORVI_RELEASE_BUILD:-$root/build-release-host}"
  echo "package.sh: building and installing the engine (Release) in $build"
  build_log="$(mktemp)"
  if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DENGINE_BUILD_TESTS=OFF &&
         cmake --build "$build" --target engine orvi-play -j"$(nproc)" &&
         cmake --install "$build" --prefix "$build/prefix"; } >"$build_log" 2>&1; then
    tail -n 60 "$build_log" >&2
    rm -f "$build_log"
    echo "package.sh: the engine's build failed" >&2
    exit 1
  fi
  rm -f "$build_log"
  ORVI_GLIBC_FLOOR="${ORVI_GLIBC_FLOOR:-2.35}" ORVI_RELEASE_BUILD="$build/$name" exec "$build/prefix/bin/orvi-package" \
    "$production_dir" --version "$version" --out "$dist" "${video[@]}"
fi

[ "$(id -u)" = 0 ] || { echo "package.sh: building in the Debian 11 root needs root (or ORVI_BUILD_ROOT=none)" >&2; exit 1; }
[ -n "$build_root" ] || build_root="$("$root/scripts/build-root.sh")" || { echo "package.sh: no build root" >&2; exit 1; }
build="${ORVI_RELEASE_BUILD:-$root/build-release}"
# The engine and the player installed beside it (orvi-play) are built. The root's builds
# keep to a folder of their own: CMake's caches name the paths they saw.
mkdir -p "$build/debian11"
build="$(cd -- "$build/debian11" && pwd)"
echo "package.sh: building and installing the engine (Release) in $build, inside $build_root"
# In a mount namespace of its own: the engine's sources read-only at /src (a production of
# the repository is seen there, since its data/ may lie beside it), another production
# folder read-only at /production, the build folder at /build, the output at /dist; the
# mounts vanish with it.
# A data-only folder's release is named after the folder: it is seen under its own name,
# /production/NAME, on a scratch /production.
case "$production_dir/" in
  "$root"/*) inside="/src/${production_dir#"$root"/}" ;;
  *) inside=/production ;;
esac
named=""
if [ "$inside" = /production ] && [ ! -f "$production_dir/CMakeLists.txt" ]; then
  named="$name"
  inside="/production/$name"
fi
unshare -m --propagation private bash -c '
  set -e
  broot="$1"; src="$2"; production="$3"; build="$4"; dist="$5"; inside="$6"; named="$7"; shift 7
  for d in src production build dist; do mkdir -p "$broot/$d"; done
  mount --bind "$src" "$broot/src"; mount -o remount,bind,ro "$broot/src"
  seen="$broot/production"
  if [ -n "$named" ]; then
    mount -t tmpfs tmpfs "$broot/production"
    seen="$broot/production/$named"
    mkdir "$seen"
  fi
  mount --bind "$production" "$seen"; mount -o remount,bind,ro "$seen"
  mount --bind "$build" "$broot/build"
  mount --bind "$dist" "$broot/dist"
  mount -t proc proc "$broot/proc"
  mount --rbind /dev "$broot/dev"
  mount -t tmpfs tmpfs "$broot/tmp"
  exec chroot "$broot" env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin HOME=/tmp SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" \
    ORVI_GLIBC_FLOOR="${ORVI_GLIBC_FLOOR:-}" ORVI_RELEASE_BUILD="/build/$(basename "$production")" \
    PRODUCTION="$inside" bash -c "
    set -e
    log=/build/engine-build.log
    if ! { cmake -S /src -B /build/engine -DCMAKE_BUILD_TYPE=Release -DENGINE_BUILD_TESTS=OFF &&
           cmake --build /build/engine --target engine orvi-play -j\$(nproc) &&
           cmake --install /build/engine --prefix /build/prefix; } >\$log 2>&1; then
      tail -n 60 \$log >&2
      echo \"package.sh: the engine build failed in the Debian 11 root\" >&2
      exit 1
    fi
    [ -n \"\$ORVI_GLIBC_FLOOR\" ] || unset ORVI_GLIBC_FLOOR
    exec /build/prefix/bin/orvi-package \"\$PRODUCTION\" \"\$@\"
  " sh "$@"
' sh "$build_root" "$root" "$production_dir" "$build" "$dist" "$inside" "$named" --version "$version" --out /dist "${video[@]}"

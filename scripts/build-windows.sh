#!/usr/bin/env bash
# build-windows.sh: builds the Windows programs into build-windows/ with MinGW-w64 on
# Debian 12: orvi.exe, orvi-capture.exe, poemdisk.exe, the unit and GL tests, the engine
# installed as a package for MinGW productions (build-windows/engine-prefix/), and the
# template's production built against that package (build-windows/template-production/).
# Every DLL the programs need is copied beside them.
#
# Installs with apt-get what it lacks (the MinGW compilers, Wine, the build tools), then
# cross-builds the dependencies from Debian's source packages once into
# /var/cache/orvi-engine/mingw-HASH (scripts/build-windows-deps.sh) and reuses them.
# Environment: ORVI_WINDOWS_BUILD (build folder), ORVI_MINGW_CACHE (dependency cache).
set -euo pipefail
if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
  cat <<'HELP'
Usage: scripts/build-windows.sh [--help]

Builds the Windows programs with MinGW-w64 into build-windows/: orvi.exe, orvi-capture.exe,
orvi-play.exe, poemdisk.exe, the unit and GL tests, the engine installed as a package
(build-windows/engine-prefix, with its own orvi-package that writes Windows zips) and the
template's production built against it, each with its DLLs beside it. Installs what it
lacks with apt-get (the MinGW-w64 compilers, Wine, the build tools, zip) and the
dependencies once through scripts/build-windows-deps.sh. tests/windows/run_wine_tests.sh
then tests the build under Wine. Environment: ORVI_WINDOWS_BUILD (the build folder),
ORVI_WINDOWS_JOBS, ORVI_MINGW_CACHE.
HELP
  exit 0
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ORVI_WINDOWS_BUILD:-$root/build-windows}"
jobs="${ORVI_WINDOWS_JOBS:-$(nproc)}"

packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  wine wine64 cmake ninja-build pkg-config dpkg-dev autoconf automake libtool make zip unzip)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

start=$SECONDS
prefix="$("$root/scripts/build-windows-deps.sh")"
echo "build-windows: dependencies in $prefix ($((SECONDS - start)) s)"

toolchain="$root/cmake/mingw-w64-x86_64.cmake"
mkdir -p "$build"
# A build made against another dependency prefix keeps that prefix's paths in its cache
# (pkg-config's results): it is configured anew.
if [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$build/deps-prefix" 2>/dev/null)" != "$prefix" ]; then
  rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles" "$build/template-production"
fi
echo "$prefix" >"$build/deps-prefix"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVI_MINGW_PREFIX="$prefix" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX="$build/engine-prefix" >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j"$jobs"
cmake --install "$build" >/dev/null

# A production of one's own, written from the template (as "pulse"), built against the
# installed engine package.
rm -rf "$build/template-source"
"$root/scripts/new-production.sh" pulse "$build/template-source" >/dev/null
cmake -S "$build/template-source" -B "$build/template-production" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DORVI_MINGW_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_PREFIX_PATH="$build/engine-prefix" >"$build/template.log" 2>&1 ||
  { cat "$build/template.log"; exit 1; }
cmake --build "$build/template-production" -j"$jobs"

# The DLLs beside every program: the dependencies' own (the C and C++ runtimes are linked in).
for folder in "$build" "$build/template-production"; do
  cp -u "$prefix"/bin/*.dll "$folder/"
done
cp -r "$build/template-source/data" "$build/template-production/"
echo "build-windows: built in $((SECONDS - start)) s:"
(cd "$build" && ls -1 ./*.exe template-production/*.exe)

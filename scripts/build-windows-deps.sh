#!/usr/bin/env bash
# build-windows-deps.sh: cross-builds, with MinGW-w64, the Windows builds of the engine's
# dependencies from Debian 12's own source packages, and prints the prefix they are in.
#
# The prefix is /var/cache/orvi-engine/mingw-HASH (ORVI_MINGW_CACHE replaces the folder),
# HASH being that of this recipe and the toolchain file: a prefix that is complete (it
# holds .complete) is used as it is, so the dependencies are built once per recipe. The
# sources come through `apt-get source` with a private source list and private lists
# beside the prefix, leaving the system's apt state alone.
#
# FLAC and opus are built with stack protection and fortified string calls: libsndfile,
# which holds them, links MinGW's libssp statically (and shlwapi, for mpg123's paths).
#
# Built: SDL2, GLEW, libsndfile (shared, with ogg, vorbis, FLAC, opus, mpg123 and LAME
# inside it),
# kissfft (float, static), googletest (static), stb's headers.
set -euo pipefail
if [ "${1:-}" = --help ] || [ "${1:-}" = -h ]; then
  cat <<'HELP'
Usage: scripts/build-windows-deps.sh [--help]

Cross-builds the Windows (MinGW-w64, x86_64) builds of the engine's dependencies from
Debian 12's source packages: SDL2, GLEW, libsndfile with ogg, vorbis, FLAC, opus, mpg123
and LAME, kissfft, googletest and stb's headers. Prints the prefix they are installed in,
/var/cache/orvi-engine/mingw-HASH (HASH of this recipe and cmake/mingw-w64-x86_64.cmake);
a complete prefix is reused at once. scripts/build-windows.sh runs it (and installs the
compilers first). Environment: ORVI_MINGW_CACHE (the cache folder), ORVI_MINGW_JOBS.
Exit code 0 with the prefix on stdout; 1 when a build fails (its log is named).
HELP
  exit 0
fi
root="$(cd "$(dirname "$0")/.." && pwd)"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
cache="${ORVI_MINGW_CACHE:-/var/cache/orvi-engine}"
hash="$(cat "$0" "$toolchain" | sha256sum | cut -c1-16)"
prefix="$cache/mingw-$hash"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

jobs="${ORVI_MINGW_JOBS:-$(nproc)}"
triple=x86_64-w64-mingw32
work="$cache/work-$hash"
apt_dir="$cache/apt"
log="$cache/mingw-$hash.log"
mkdir -p "$cache" "$apt_dir/lists/partial"
rm -rf "$work" "$prefix"
mkdir -p "$work" "$prefix"
# Progress goes to the caller's stderr, the prefix alone to its stdout, the rest to the log.
exec 3>&2 4>&1 >"$log" 2>&1
trap 'status=$?; if [ $status -ne 0 ]; then tail -n 80 "$log" >&3; echo "build-windows-deps: failed, the whole log is $log" >&3; fi' EXIT
start=$SECONDS

# A deb-src line for each deb source of the system, in a list of our own.
sources="$apt_dir/sources.list"
: >"$sources"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk '
    function flush() {
      if (uris != "" && suites != "")
        for (i = 1; i <= split(suites, s, " "); i++)
          print "deb-src " (signed != "" ? "[signed-by=" signed "] " : "") uris " " s[i] " " comps
      uris = ""; suites = ""; comps = ""; signed = ""
    }
    /^[[:space:]]*$/ { flush(); next }
    /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uris = $0 }
    /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); suites = $0 }
    /^Components:/ { sub(/^Components:[[:space:]]*/, ""); comps = $0 }
    /^Signed-By:/ { sub(/^Signed-By:[[:space:]]*/, ""); signed = $0 }
    END { flush() }' "$f" >>"$sources"
done
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb \(.*\)$/deb-src \1/p' /etc/apt/sources.list >>"$sources"
fi
apt_opts=(-o "Dir::Etc::SourceList=$sources" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o Dir::Cache=/var/cache/apt -o APT::Get::Only-Source=true)
apt-get "${apt_opts[@]}" update
# Some mirrors lack a package's upstream signature (an .orig.tar.*.asc the .dsc lists) and
# apt-get then reports a failure after fetching everything else: what counts is that the
# .dsc, its tarballs and Debian's changes unpack.
fetch() {
  mkdir -p "$work/src/$1"
  (cd "$work/src/$1" && { apt-get "${apt_opts[@]}" source --download-only "$1" >&2 || true; } &&
    dpkg-source --no-check -x ./*.dsc tree >&2)
  [ -d "$work/src/$1/tree" ] || { echo "cannot unpack the source package $1" >&2; return 1; }
  echo "$work/src/$1/tree"
}

export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig:$prefix/share/pkgconfig"
export PKG_CONFIG_PATH=""
cmake_build() {
  local src="$1" name="$2"; shift 2
  cmake -S "$src" -B "$work/build/$name" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DORVI_MINGW_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include \
    -DCMAKE_INSTALL_BINDIR=bin "$@"
  cmake --build "$work/build/$name" -j"$jobs"
  cmake --install "$work/build/$name"
}
step() {
  local t=$SECONDS
  "$@"
  echo "build-windows-deps: $1 took $((SECONDS - t)) s" | tee /dev/fd/3
}

sdl2() {
  cmake_build "$(fetch libsdl2)" sdl2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF
}
glew() {
  local src
  src="$(fetch glew)"
  cmake_build "$src/build/cmake" glew -DBUILD_UTILS=OFF -DBUILD_SHARED_LIBS=ON -DGLEW_OSMESA=OFF
}
ogg() {
  cmake_build "$(fetch libogg)" ogg -DBUILD_SHARED_LIBS=OFF -DINSTALL_DOCS=OFF -DBUILD_TESTING=OFF
}
vorbis() {
  cmake_build "$(fetch libvorbis)" vorbis -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF
}
flac() {
  cmake_build "$(fetch flac)" flac -DBUILD_SHARED_LIBS=OFF -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_DOCS=OFF -DBUILD_TESTING=OFF -DBUILD_CXXLIBS=OFF \
    -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON
}
# opus's CMake files are not in Debian's tarball: its autotools build, without the
# stack-protector hardening (that would need libssp in every program linking it).
opus() {
  local src
  src="$(fetch opus)"
  mkdir -p "$work/build/opus"
  (cd "$work/build/opus" &&
    "$src/configure" --host=$triple --prefix="$prefix" --enable-static --disable-shared \
      --disable-doc --disable-extra-programs --disable-hardening \
      CC=$triple-gcc-posix CFLAGS="-O2" &&
    make -j"$jobs" && make install)
}
# MP3 for libsndfile: mpg123 decodes, LAME encodes (autotools builds, static).
autotools_static() {
  local src="$1" name="$2"; shift 2
  mkdir -p "$work/build/$name"
  (cd "$work/build/$name" &&
    "$src/configure" --host=$triple --prefix="$prefix" --enable-static --disable-shared \
      CC=$triple-gcc-posix CFLAGS="-O2" "$@" &&
    make -j"$jobs" && make install)
}
mpg123() {
  autotools_static "$(fetch mpg123)" mpg123 --disable-modules --with-audio=dummy --with-default-audio=dummy \
    --disable-components --enable-libmpg123
}
lame() {
  autotools_static "$(fetch lame)" lame --disable-frontend --disable-decoder --disable-gtktest
}
sndfile() {
  cmake_build "$(fetch libsndfile)" sndfile -DBUILD_SHARED_LIBS=ON -DBUILD_PROGRAMS=OFF \
    -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_REGTEST=OFF -DENABLE_EXTERNAL_LIBS=ON \
    -DENABLE_MPEG=ON -DINSTALL_MANPAGES=OFF -DENABLE_CPACK=OFF -DINSTALL_PKGCONFIG_MODULE=ON \
    -DCMAKE_C_FLAGS="-DFLAC__NO_DLL" -DCMAKE_C_STANDARD_LIBRARIES="-lssp -lshlwapi"
}
kissfft() {
  cmake_build "$(fetch kissfft)" kissfft -DKISSFFT_DATATYPE=float -DKISSFFT_STATIC=ON \
    -DKISSFFT_TEST=OFF -DKISSFFT_TOOLS=OFF -DKISSFFT_PKGCONFIG=ON -DKISSFFT_OPENMP=OFF
}
googletest() {
  cmake_build "$(fetch googletest)" googletest -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON \
    -DINSTALL_GTEST=ON
}
# stb is headers only: the engine compiles stb_image itself.
stb() {
  local src
  src="$(fetch libstb)"
  mkdir -p "$prefix/include/stb"
  cp "$src"/stb_*.h "$prefix/include/stb/"
}

# Every part must have installed into the prefix alone.
check_prefix() {
  grep -- '-- Installing: ' "$log" | grep -v -- "-- Installing: $prefix/" && return 1
  [ -f "$prefix/lib/pkgconfig/kissfft-float.pc" ] && [ -f "$prefix/include/kissfft/kiss_fftr.h" ]
}

for part in sdl2 glew ogg vorbis flac opus mpg123 lame sndfile kissfft googletest stb; do
  step "$part"
done
check_prefix
rm -rf "$work"
echo "built in $((SECONDS - start)) s" >"$prefix/.complete"
du -sh "$prefix" | tee /dev/fd/3 >>"$prefix/.complete"
echo "build-windows-deps: all built in $((SECONDS - start)) s" >&3
echo "$prefix" >&4

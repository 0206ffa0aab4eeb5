#!/usr/bin/env bash
# package.sh [--help] [--version V] [PRODUCTION]: builds a production in Release and packs
# it, with the shared libraries a stock desktop lacks, into dist/NAME-VERSION-linux-x86_64.tar.gz.
set -euo pipefail

usage() {
  cat <<'HELP'
Usage: scripts/package.sh [--help] [--version VERSION] [PRODUCTION]

Builds PRODUCTION (orvi, the default, or poemdisk) in Release in build-release/ as a
party build (ENGINE_PARTY_RELEASE: the program starts with developer mode off) and
writes dist/NAME-VERSION-linux-x86_64.tar.gz: one folder NAME-VERSION/ holding
  NAME          the program (RUNPATH $ORIGIN/lib)
  data/         its data tree, with developer mode switched off in data/script.txt too
  lib/          every shared library the program needs that a stock desktop lacks
                (each with RUNPATH $ORIGIN), found from the program's own dependencies
  README.txt    how to start it
Prints the libraries bundled and the glibc / libstdc++ symbol versions the binaries
need, and fails when one is newer than Ubuntu 22.04 has (glibc 2.35, GLIBCXX 3.4.30,
CXXABI 1.3.13). VERSION defaults to `git describe --tags --always --dirty`.

Environment: ORVI_RELEASE_BUILD (build folder, default build-release/),
ORVI_DIST (output folder, default dist/).
Needs cmake, a compiler, patchelf, readelf and objdump (scripts/install-deps.sh).
HELP
}

root="$(cd "$(dirname "$0")/.." && pwd)"
version=""
name=""
while [ $# -gt 0 ]; do
  case "$1" in
    --help|-h) usage; exit 0 ;;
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
for tool in cmake patchelf readelf objdump; do
  command -v "$tool" >/dev/null || { echo "package.sh: $tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done

# Highest symbol versions a party machine offers: Ubuntu 22.04 (the base of Linux Mint
# 21.3) has glibc 2.35 and GCC 12's libstdc++ (GLIBCXX 3.4.30, CXXABI 1.3.13).
MAX_GLIBC=2.35
MAX_GLIBCXX=3.4.30
MAX_CXXABI=1.3.13

# Libraries that stay out of the bundle: the machine has them, and its own copies must be
# used. The walk below stops at these (what they need is the machine's business).
system_library() {
  case "$1" in
    # The C library and its parts, with the dynamic loader: the base system itself; a
    # copy would not match the machine's loader.
    ld-linux-x86-64.so.2|libc.so.6|libm.so.6|libdl.so.2|libpthread.so.0|librt.so.1|libresolv.so.2) return 0 ;;
    # The C++ and GCC runtimes: on every desktop (GTK's own stack needs them); the symbol
    # version check keeps us within what the oldest target has.
    libstdc++.so.6|libgcc_s.so.1) return 0 ;;
    # OpenGL (GLVND's libGL/GLX and the dispatch) and the driver below it (Mesa's gbm and
    # drm): they must be the machine's, matched to its graphics card.
    libGL.so.1|libGLX.so.0|libGLdispatch.so.0|libEGL.so.1|libgbm.so.1|libdrm.so.2) return 0 ;;
    # X11 client libraries and the keyboard map: every X desktop has them (GTK 3 needs each).
    libX11.so.6|libX11-xcb.so.1|libxcb.so.1|libxcb-*.so.*|libXext.so.6|libXrender.so.1|libXi.so.6) return 0 ;;
    libXfixes.so.3|libXrandr.so.2|libXcursor.so.1|libXinerama.so.1|libXcomposite.so.1) return 0 ;;
    libXdamage.so.1|libXau.so.6|libXdmcp.so.6|libxkbcommon.so.0) return 0 ;;
    # Wayland client libraries: GTK 3 needs them on every current desktop.
    libwayland-client.so.0|libwayland-cursor.so.0|libwayland-egl.so.1) return 0 ;;
    # GTK 3 and what it brings (GLib, Pango, cairo, HarfBuzz, fonts, PNG): the dialog must
    # use the desktop's own toolkit, themes and input methods.
    libgtk-3.so.0|libgdk-3.so.0|libgdk_pixbuf-2.0.so.0|libatk-1.0.so.0|libatk-bridge-2.0.so.0) return 0 ;;
    libglib-2.0.so.0|libgobject-2.0.so.0|libgio-2.0.so.0|libgmodule-2.0.so.0) return 0 ;;
    libpango-1.0.so.0|libpangocairo-1.0.so.0|libpangoft2-1.0.so.0|libcairo.so.2|libcairo-gobject.so.2) return 0 ;;
    libharfbuzz.so.0|libfontconfig.so.1|libfreetype.so.6|libepoxy.so.0|libpng16.so.16) return 0 ;;
    # Compression libraries of the base system (apt and the kernel's tools need them).
    libz.so.1|liblzma.so.5|libzstd.so.1|libbz2.so.1.0) return 0 ;;
    # ALSA and PulseAudio clients: they must talk to the machine's own sound server.
    libasound.so.2|libpulse.so.0|libpulse-simple.so.0) return 0 ;;
  esac
  return 1
}

# Needs that are rewritten rather than bundled: GLVND's libOpenGL.so.0 is a separate
# package (libopengl0) a desktop need not have, while libGL.so.1 exports the same GL
# entry points and comes with every OpenGL driver.
replacement_for() {
  case "$1" in
    libOpenGL.so.0) echo libGL.so.1 ;;
  esac
}

needed() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'; }

build="${ORVI_RELEASE_BUILD:-$root/build-release}"
dist="${ORVI_DIST:-$root/dist}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
echo "package.sh: building $name (Release) in $build"
# The compiler's output is kept for a failed build only.
build_log="$(mktemp)"
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DENGINE_BUILD_TESTS=OFF -DENGINE_PARTY_RELEASE=ON "${launcher[@]}" &&
       cmake --build "$build" --target "$name" -j"$(nproc)"; } >"$build_log" 2>&1; then
  tail -n 60 "$build_log" >&2
  rm -f "$build_log"
  echo "package.sh: the build failed" >&2
  exit 1
fi
rm -f "$build_log"
program="$build/$name"
[ -x "$program" ] || { echo "package.sh: no program $program after the build" >&2; exit 1; }

# The data tree: a production's own folder when it has one, else the shared data/.
data="$root/data"
[ -d "$root/productions/$name/data" ] && data="$root/productions/$name/data"

folder="$name-$version"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
pkg="$stage/$folder"
mkdir -p "$pkg/lib"
cp "$program" "$pkg/$name"
strip --strip-unneeded "$pkg/$name"
cp -r "$data" "$pkg/data"
rm -f "$pkg/data/log.txt"

# Where each library the program reaches resolves on this machine.
declare -A resolved=()
while read -r soname arrow path _; do
  [ "$arrow" = "=>" ] && [ -n "$path" ] && [ "$path" != "not" ] && resolved["$soname"]="$path"
done < <(ldd "$program")
# Libraries only the rewritten needs bring in are looked up directly.
while read -r soname _ _ path; do
  [ -n "${resolved[$soname]:-}" ] || resolved["$soname"]="$path"
done < <(ldconfig -p | awk '/x86-64/ {print $1, $2, $3, $NF}')

# Walk the needs from the program: a library the machine lacks is bundled and its own
# needs followed; a system library ends the walk there.
declare -A seen=()
queue=("$pkg/$name")
bundled=()
while [ ${#queue[@]} -gt 0 ]; do
  file="${queue[0]}"; queue=("${queue[@]:1}")
  for lib in $(needed "$file"); do
    replacement="$(replacement_for "$lib")"
    if [ -n "$replacement" ]; then
      patchelf --replace-needed "$lib" "$replacement" "$file"
      lib="$replacement"
    fi
    system_library "$lib" && continue
    [ -n "${seen[$lib]:-}" ] && continue
    seen["$lib"]=1
    source="${resolved[$lib]:-}"
    [ -n "$source" ] && [ -f "$source" ] || { echo "package.sh: cannot find $lib (needed by ${file##*/})" >&2; exit 1; }
    cp -L "$source" "$pkg/lib/$lib"
    chmod 0644 "$pkg/lib/$lib"
    patchelf --set-rpath '$ORIGIN' "$pkg/lib/$lib"
    bundled+=("$lib")
    queue+=("$pkg/lib/$lib")
  done
done
patchelf --set-rpath '$ORIGIN/lib' "$pkg/$name"

# The party copy runs without developer mode, whatever the repository's script says.
set_release_config() {
  local script="$1" tmp="$1.new"
  awk '
    function flush_config() { if (!done) print "\tdevelopermode = false"; done = 1 }
    /^[ \t]*democonfig[ \t]*$/ { header = 1; print; next }
    header && /^[ \t]*\{/ { inside = 1; header = 0; print; next }
    { header = 0 }
    inside && /^[ \t]*developermode[ \t]*=/ { if (!done) print "\tdevelopermode = false"; done = 1; next }
    inside && /^[ \t]*\}/ { flush_config(); inside = 0; print; next }
    { print }
    END { if (!done) print "\ndemoconfig\n{\n\tdevelopermode = false\n}" }
  ' "$script" >"$tmp"
  mv "$tmp" "$script"
}
[ -f "$pkg/data/script.txt" ] && set_release_config "$pkg/data/script.txt"

cat >"$pkg/README.txt" <<EOF
$folder for Linux x86-64

Start it from this folder:

    ./$name

or from anywhere by its full path; it reads the data/ folder beside it and may run from
read-only media. A dialog asks for the display mode and Fullscreen / Sound; Enter (the
"+" button) starts with the defaults, Escape cancels. Escape or Alt+F4 ends the demo.

It writes only its log: log.txt in the working folder, or, where that cannot be written,
$name-log.txt in \$TMPDIR (else /tmp); one line on the terminal says so.

Needs: an OpenGL 2.1 driver and a desktop with GTK 3 (any current Linux desktop, e.g.
Ubuntu 22.04 / Linux Mint 21.3 or newer). Every other library is in lib/.
EOF

# Symbol versions the binaries ask of the C library and the C++ runtime.
highest() { sort -V | tail -n 1; }
versions_of() { objdump -p "$1" | awk -v p="$2" '$NF ~ "^" p "_[0-9]" {sub("^" p "_", "", $NF); print $NF}'; }
too_new=0
echo "package.sh: symbol versions needed (highest per binary: GLIBC GLIBCXX CXXABI)"
all_glibc=""; all_glibcxx=""; all_cxxabi=""
for file in "$pkg/$name" "$pkg"/lib/*; do
  g="$(versions_of "$file" GLIBC | highest)"
  x="$(versions_of "$file" GLIBCXX | highest)"
  c="$(versions_of "$file" CXXABI | highest)"
  printf '  %-28s %-6s %-8s %s\n' "${file#$pkg/}" "${g:--}" "${x:--}" "${c:--}"
  all_glibc+="$g"$'\n'; all_glibcxx+="$x"$'\n'; all_cxxabi+="$c"$'\n'
done
check() {
  local what="$1" got="$2" max="$3"
  echo "  needs $what $got (at most $max)"
  [ -z "$got" ] && return 0
  if [ "$(printf '%s\n%s\n' "$got" "$max" | sort -V | tail -n 1)" != "$max" ]; then
    echo "package.sh: $what $got is newer than $max" >&2
    too_new=1
  fi
}
check GLIBC "$(printf '%s' "$all_glibc" | grep . | highest)" "$MAX_GLIBC"
check GLIBCXX "$(printf '%s' "$all_glibcxx" | grep . | highest)" "$MAX_GLIBCXX"
check CXXABI "$(printf '%s' "$all_cxxabi" | grep . | highest)" "$MAX_CXXABI"
[ "$too_new" = 0 ] || exit 1

echo "package.sh: bundled ${#bundled[@]} libraries: ${bundled[*]}"
mkdir -p "$dist"
out="$dist/$folder-linux-x86_64.tar.gz"
mtime="@$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)"
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner --mtime="$mtime" -czf "$out.part" "$folder"
mv "$out.part" "$out"
echo "package.sh: wrote $out ($(du -h "$out" | cut -f1))"

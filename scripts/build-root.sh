#!/usr/bin/env bash
# build-root.sh [--help] [--print-packages] [--path]: makes, once, the Debian 11 system the
# release is built in and prints its path. A program built there against Debian 11's
# GNU C library (2.31) runs on every system with that glibc or newer.
set -euo pipefail

usage() {
  cat <<'HELP'
Usage: scripts/build-root.sh [--help] [--print-packages] [--path]

Makes a minimal Debian 11 (bullseye) root (debootstrap --variant=minbase) with the
compilers (GCC 10), CMake and the engine's build libraries, and prints its path.
scripts/package.sh builds the release in it (ORVI_BUILD_ROOT=none builds on this machine).

The root is built once and kept in $ORVI_ROOT_CACHE (default /var/cache/orvi-engine) as
build-bullseye-HASH, HASH naming the recipe, so a changed recipe makes a new root and an
unchanged one is reused. It is built beside its final place and renamed into it when
complete. Needs root, debootstrap and Debian's mirror ($ORVI_PARTY_MIRROR, default
http://deb.debian.org/debian).

  --print-packages   print the packages installed on top of minbase, then exit
  --path             print the path the root has (or will have), then exit
HELP
}

action=make
case "${1:-}" in
  --help|-h) usage; exit 0 ;;
  --print-packages) action=packages ;;
  --path) action=path ;;
  "") ;;
  *) usage >&2; exit 2 ;;
esac

# What the engine's configure and the release build need (the top CMakeLists.txt), and
# what orvi-package uses to pack: patchelf, binutils (readelf, objdump, strip), file;
# ffmpeg and an X server (xvfb) for the fallback video's capture.
PACKAGES=(build-essential cmake pkg-config git ca-certificates
          libsdl2-dev libgtk-3-dev libglew-dev libstb-dev libdevil-dev libgl1-mesa-dev
          libsndfile1-dev libkissfft-dev libx11-dev libfreetype-dev
          patchelf binutils file ffmpeg xvfb xauth)
[ "$action" = packages ] && { printf '%s\n' "${PACKAGES[@]}"; exit 0; }

recipe="suite=bullseye variant=minbase packages=${PACKAGES[*]} no-apt-lists"
hash="$(printf '%s' "$recipe" | sha256sum | cut -c1-12)"
cache="${ORVI_ROOT_CACHE:-/var/cache/orvi-engine}"
root="$cache/build-bullseye-$hash"
mirror="${ORVI_PARTY_MIRROR:-http://deb.debian.org/debian}"
stamp_name=".orvi-build-root"
[ "$action" = path ] && { echo "$root"; exit 0; }

complete() { [ -f "$1/$stamp_name" ] && [ "$(cat "$1/$stamp_name")" = "$recipe" ]; }
if complete "$root"; then echo "$root"; exit 0; fi

[ "$(id -u)" = 0 ] || { echo "build-root.sh: needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "build-root.sh: debootstrap is not installed" >&2; exit 1; }
mkdir -p "$cache"
exec 9>"$cache/build-bullseye.lock"
flock 9
if complete "$root"; then echo "$root"; exit 0; fi

work="$(mktemp -d "$root.build.XXXXXX")"
chmod 0755 "$work"
log="$work.log"
trap 'rm -rf --one-file-system "$work" "$log"' EXIT
trap 'exit 1' INT TERM
failed() { tail -n 30 "$log" >&2; echo "build-root.sh: $1" >&2; exit 1; }
echo "build-root.sh: making the Debian 11 build root $root" >&2
debootstrap --variant=minbase bullseye "$work" "$mirror" >"$log" 2>&1 || failed "debootstrap bullseye failed"
cp /etc/resolv.conf "$work/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$work/usr/sbin/policy-rc.d"
chmod +x "$work/usr/sbin/policy-rc.d"
unshare -m --propagation private sh -c '
    target="$1"; shift
    mount -t proc proc "$target/proc" &&
    chroot "$target" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive chroot "$target" apt-get install -y -qq --no-install-recommends "$@"
  ' sh "$work" "${PACKAGES[@]}" >>"$log" 2>&1 || failed "installing the build packages failed"
rm -f "$work/usr/sbin/policy-rc.d"
rm -rf "$work/var/cache/apt/archives/"*.deb "$work/var/lib/apt/lists/"*
printf '%s' "$recipe" >"$work/$stamp_name"
mv "$work" "$root"
trap - EXIT
rm -f "$log"
for old in "$cache/build-bullseye-"*; do
  [ "$old" = "$root" ] || [ ! -d "$old" ] || case "$old" in *.build.*) ;; *) rm -rf --one-file-system "$old" ;; esac
done
echo "$root"

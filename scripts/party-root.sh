#!/usr/bin/env bash
# party-root.sh [--help] [--print-packages] [--path] [SUITE]: makes, once, a minimal Debian
# system with only what a desktop machine brings to run a program (Mesa, GTK 3, an X
# server, a sound server) and prints its path. The release tests run the packaged programs
# in it, so that the build's libraries are out of reach.
set -euo pipefail

usage() {
  cat <<'HELP'
Usage: scripts/party-root.sh [--help] [--print-packages] [--path] [SUITE]

Makes a minimal Debian root (debootstrap --variant=minbase) plus only a desktop's runtime
packages and a user "party" (uid 1000), and prints its path. SUITE is bullseye (Debian 11,
glibc 2.31), bookworm (Debian 12, glibc 2.36, the default) or trixie (Debian 13, glibc 2.41).

The root is built once and kept in $ORVI_ROOT_CACHE (default /var/cache/orvi-engine) as
party-SUITE-HASH, HASH naming the recipe (the suite, the package list and the steps below),
so a changed recipe makes a new root and an unchanged one is reused. It is built beside its
final place and renamed into it when complete, so a half-made root is never used; older
recipes' roots of the same suite are removed once the new one is in place. Needs root,
debootstrap and Debian's mirror ($ORVI_PARTY_MIRROR, default http://deb.debian.org/debian).

  --print-packages   print the packages installed on top of minbase, then exit
  --path             print the path the root has (or will have), then exit
HELP
}

suite=bookworm; action=make
while [ $# -gt 0 ]; do
  case "$1" in
    --help|-h) usage; exit 0 ;;
    --print-packages) action=packages; shift ;;
    --path) action=path; shift ;;
    bullseye|bookworm|trixie) suite="$1"; shift ;;
    *) usage >&2; exit 2 ;;
  esac
done

# What a party machine's desktop brings, and nothing of what the program bundles:
# - libgl1, libglx-mesa0, libgl1-mesa-dri, libgbm1: the OpenGL library and a driver (Mesa's
#   software renderers stand in for the machine's GPU driver; every desktop's X server or
#   compositor brings Mesa's buffer manager gbm with it);
# - libgtk-3-0: the desktop toolkit (and with it GLib, Pango, cairo, the X client libraries);
# - libasound2, libpulse0: the sound clients every desktop has; the sound server itself
#   (PulseAudio, and in Debian 13 PipeWire too) with pulseaudio-utils to record its output;
# - xvfb, xauth: an X server to draw on; xdotool, x11-utils, x11-apps: the tests answer
#   the dialog and read the picture back (xwd); dbus-user-session for PipeWire's session.
# Debian 13 renamed the libraries of the 64-bit time ABI (…t64).
case "$suite" in
  bullseye|bookworm)
    PACKAGES=(libgl1 libglx-mesa0 libgl1-mesa-dri libgbm1 libgtk-3-0 libasound2 libpulse0
              pulseaudio pulseaudio-utils xvfb xauth xdotool x11-utils x11-apps) ;;
  trixie)
    PACKAGES=(libgl1 libglx-mesa0 libgl1-mesa-dri libgbm1 libgtk-3-0t64 libasound2t64 libpulse0
              pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-user-session
              xvfb xauth xdotool x11-utils x11-apps) ;;
esac

[ "$action" = packages ] && { printf '%s\n' "${PACKAGES[@]}"; exit 0; }

# The recipe: what below changes the root. Its hash names the root.
recipe="suite=$suite variant=minbase user=party:1000 packages=${PACKAGES[*]} no-apt-lists"
hash="$(printf '%s' "$recipe" | sha256sum | cut -c1-12)"
cache="${ORVI_ROOT_CACHE:-/var/cache/orvi-engine}"
root="$cache/party-$suite-$hash"
mirror="${ORVI_PARTY_MIRROR:-http://deb.debian.org/debian}"
stamp_name=".orvi-party-root"

[ "$action" = path ] && { echo "$root"; exit 0; }

complete() { [ -f "$1/$stamp_name" ] && [ "$(cat "$1/$stamp_name")" = "$recipe" ]; }

if complete "$root"; then
  echo "$root"
  exit 0
fi

[ "$(id -u)" = 0 ] || { echo "party-root.sh: needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "party-root.sh: debootstrap is not installed" >&2; exit 1; }

mkdir -p "$cache"
# One builder per suite at a time; whoever waited finds the root made.
exec 9>"$cache/party-$suite.lock"
flock 9
if complete "$root"; then
  echo "$root"
  exit 0
fi

work="$(mktemp -d "$root.build.XXXXXX")"
chmod 0755 "$work"
log="$work.log"
trap 'rm -rf --one-file-system "$work" "$log"' EXIT
trap 'exit 1' INT TERM
failed() {
  tail -n 30 "$log" >&2
  echo "party-root.sh: $1" >&2
  exit 1
}
echo "party-root.sh: making the $suite root $root" >&2
debootstrap --variant=minbase "$suite" "$work" "$mirror" >"$log" 2>&1 || failed "debootstrap $suite failed"
# The desktop packages go in with apt, which orders their configuration properly, in a
# mount namespace of its own so the /proc it needs vanishes with it; no service starts.
cp /etc/resolv.conf "$work/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$work/usr/sbin/policy-rc.d"
chmod +x "$work/usr/sbin/policy-rc.d"
unshare -m --propagation private sh -c '
    target="$1"; shift
    mount -t proc proc "$target/proc" &&
    chroot "$target" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive chroot "$target" apt-get install -y -qq --no-install-recommends "$@" &&
    chroot "$target" useradd -m -u 1000 -s /bin/bash party
  ' sh "$work" "${PACKAGES[@]}" >>"$log" 2>&1 || failed "installing the desktop packages failed"
rm -f "$work/usr/sbin/policy-rc.d"
# The package caches are not part of a machine.
rm -rf "$work/var/cache/apt/archives/"*.deb "$work/var/lib/apt/lists/"*
printf '%s' "$recipe" >"$work/$stamp_name"
mv "$work" "$root"
trap - EXIT
rm -f "$log"
# Roots of earlier recipes of this suite are no longer used.
for old in "$cache/party-$suite-"*; do
  [ "$old" = "$root" ] || [ ! -d "$old" ] || case "$old" in *.build.*) ;; *) rm -rf --one-file-system "$old" ;; esac
done
echo "$root"

#!/usr/bin/env bash
# party-root.sh [--help] [--print-packages]: makes, once, a minimal Debian 12 system with
# only what a desktop machine brings to run a program (Mesa, GTK 3, an X server) and
# prints its path. The release test runs the packaged program in it, so that the build's
# libraries are out of reach.
set -euo pipefail

usage() {
  cat <<'HELP'
Usage: scripts/party-root.sh [--help] [--print-packages]

Makes a minimal Debian 12 (bookworm) root with debootstrap --variant=minbase plus only
a desktop's runtime packages, and prints its path. The root is built once and cached in
$ORVI_PARTY_ROOT (default /var/cache/orvi-party-root); a complete root with the same
package list is reused. It is built beside its final place and renamed into it when
complete, so a half-made root is never used. Needs root, debootstrap and Debian's mirror
($ORVI_PARTY_MIRROR, default http://deb.debian.org/debian).

  --print-packages   print the packages installed on top of minbase, then exit
HELP
}

# What a party machine's desktop brings, and nothing of what the program bundles:
# - libgl1, libglx-mesa0, libgl1-mesa-dri, libgbm1: the OpenGL library and a driver (Mesa's
#   software renderers stand in for the machine's GPU driver; every desktop's X server or
#   compositor brings Mesa's buffer manager gbm with it);
# - libgtk-3-0: the desktop toolkit (and with it GLib, Pango, cairo, the X client libraries);
# - libasound2, libpulse0: the sound clients every desktop has;
# - xvfb, xauth: an X server to draw on; xdotool, x11-utils, x11-apps: the test answers
#   the dialog and reads the picture back (xwd);
PACKAGES=(libgl1 libglx-mesa0 libgl1-mesa-dri libgbm1 libgtk-3-0 libasound2 libpulse0
          xvfb xauth xdotool x11-utils x11-apps)

case "${1:-}" in
  --help|-h) usage; exit 0 ;;
  --print-packages) printf '%s\n' "${PACKAGES[@]}"; exit 0 ;;
  "") ;;
  *) usage >&2; exit 2 ;;
esac

root="${ORVI_PARTY_ROOT:-/var/cache/orvi-party-root}"
mirror="${ORVI_PARTY_MIRROR:-http://deb.debian.org/debian}"
stamp_name=".orvi-party-root"
want="bookworm minbase ${PACKAGES[*]}"

complete() {
  [ -f "$1/$stamp_name" ] && [ "$(cat "$1/$stamp_name")" = "$want" ]
}

if complete "$root"; then
  echo "$root"
  exit 0
fi

[ "$(id -u)" = 0 ] || { echo "party-root.sh: needs root (debootstrap, chroot)" >&2; exit 1; }
command -v debootstrap >/dev/null || { echo "party-root.sh: debootstrap is not installed" >&2; exit 1; }

mkdir -p "$(dirname "$root")"
# One builder at a time; whoever waited finds the root made.
exec 9>"$root.lock"
flock 9
if complete "$root"; then
  echo "$root"
  exit 0
fi

work="$(mktemp -d "$root.build.XXXXXX")"
trap 'rm -rf --one-file-system "$work" "$work.log"' EXIT
trap 'exit 1' INT TERM
# A complete root whose packages are all still wanted is extended in a copy (apt adds the
# new ones); any other change starts from a fresh debootstrap.
extend=""
if [ -f "$root/$stamp_name" ]; then
  extend=1
  for p in $(cut -d' ' -f3- "$root/$stamp_name"); do
    case " ${PACKAGES[*]} " in *" $p "*) ;; *) extend="" ;; esac
  done
  [ "$(cut -d' ' -f1-2 "$root/$stamp_name")" = "bookworm minbase" ] || extend=""
fi
if [ -n "$extend" ]; then
  rmdir "$work"
  cp -a "$root" "$work"
  rm -f "$work/$stamp_name"
elif ! debootstrap --variant=minbase bookworm "$work" "$mirror" >"$work.log" 2>&1; then
  tail -n 30 "$work.log" >&2
  rm -f "$work.log"
  echo "party-root.sh: debootstrap failed" >&2
  exit 1
fi
# The desktop packages go in with apt, which orders their configuration properly, in a
# mount namespace of its own so the /proc it needs vanishes with it; no service starts.
cp /etc/resolv.conf "$work/etc/resolv.conf"
printf '#!/bin/sh\nexit 101\n' >"$work/usr/sbin/policy-rc.d"
chmod +x "$work/usr/sbin/policy-rc.d"
if ! unshare -m --propagation private sh -c '
    target="$1"; shift
    mount -t proc proc "$target/proc" &&
    chroot "$target" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive chroot "$target" apt-get install -y -qq --no-install-recommends "$@"
  ' sh "$work" "${PACKAGES[@]}" >>"$work.log" 2>&1; then
  tail -n 30 "$work.log" >&2
  rm -f "$work.log"
  echo "party-root.sh: installing the desktop packages failed" >&2
  exit 1
fi
rm -f "$work.log" "$work/usr/sbin/policy-rc.d"
# The package caches are not part of a machine.
rm -rf "$work/var/cache/apt/archives/"*.deb "$work/var/lib/apt/lists/"*
echo "$want" >"$work/$stamp_name"
old=""
if [ -e "$root" ]; then
  old="$root.old.$$"
  mv "$root" "$old"
fi
mv "$work" "$root"
trap - EXIT
[ -n "$old" ] && rm -rf --one-file-system "$old"
echo "$root"

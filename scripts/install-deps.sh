#!/usr/bin/env bash
# Installs, with apt-get, the Debian 12 packages the engine needs to build, run and test.
# The release tests (label release) also need debootstrap, patchelf and ffmpeg here, and
# bring the rest in their own Debian roots; the sound servers and their clients
# (PulseAudio, PipeWire, parecord) are here for sound checked on this machine too.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  libsdl2-dev libgtk-3-dev libglew-dev libstb-dev libdevil-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri
  libsndfile1-dev libkissfft-dev vorbis-tools fonts-dejavu-core libfreetype-dev
  libgtest-dev libgmock-dev googletest glslang-tools
  libx11-dev libxfixes-dev xvfb xauth xdotool x11-utils openssl
  ffmpeg
  pulseaudio pulseaudio-utils
  slurm-wlm munge iproute2
  patchelf debootstrap
  pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

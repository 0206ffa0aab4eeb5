#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and starts a production from the repository
# root: the intro (`scripts/run.sh`, or `scripts/run.sh orvi`) or the poetry disk
# (`scripts/run.sh poemdisk`).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-orvi}"
case "$program" in
  orvi|poemdisk) ;;
  *) echo "usage: scripts/run.sh [orvi|poemdisk]" >&2; exit 2 ;;
esac
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$root"
exec "$root/build/$program"

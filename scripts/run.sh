#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds, and starts the intro from the repository root.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$root"
exec "$root/build/orvi"

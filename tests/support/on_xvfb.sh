#!/usr/bin/env bash
# on_xvfb.sh PROGRAM [ARGS...]: runs PROGRAM on a private Xvfb of a known size (never on
# the caller's display) and returns its exit code. ctest launches the GL tests through it.
set -u
source "$(dirname "$0")/xvfb.sh"
trap xvfb_stop EXIT
trap 'exit 143' TERM INT
xvfb_start || { echo "on_xvfb.sh: could not start Xvfb" >&2; exit 1; }
"$@"
rc=$?
xvfb_stop
exit "$rc"

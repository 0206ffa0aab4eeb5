#!/usr/bin/env bash
# orvi-package refuses, before building anything, folders it cannot release, each with one
# line naming the folder and exit code 1: a folder that is not there, a folder with neither
# a CMakeLists.txt nor data/script.txt, and a data-only folder whose name cannot name a
# release (the folder's name becomes its program's and archive's).
# Run as: bash orvi_package_refusals.sh REPO_ROOT
set -uo pipefail
ROOT="$(realpath -- "$1")"
fail() { echo "FAIL: $*" >&2; exit 1; }
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
mkdir -p "$T/empty" "$T/my demo/data" "$T/9lives/data"
: >"$T/my demo/data/script.txt"
: >"$T/9lives/data/script.txt"

while IFS='|' read -r folder line; do
  out="$(env -u ORVI_ENGINE_PREFIX "$ROOT/scripts/orvi-package" "$T/$folder" 2>&1)"
  rc=$?
  [ "$rc" = 1 ] || fail "orvi-package '$folder': exit code $rc ($out)"
  [ "$out" = "orvi-package: ${line//@T@/$T}" ] || fail "orvi-package '$folder' said: $out"
  echo "refused '$folder': $out"
done <<'CASES'
none|no folder @T@/none
empty|@T@/empty has no CMakeLists.txt (a production's) nor data/script.txt (a data-only folder's)
my demo|the data-only folder's name 'my demo' names its release: a letter, then letters, digits, '_' or '-'
9lives|the data-only folder's name '9lives' names its release: a letter, then letters, digits, '_' or '-'
CASES
echo ok

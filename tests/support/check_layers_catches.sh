#!/usr/bin/env bash
# The layer check itself: on a scratch tree with an include that points up, one from a
# neighbour and one unlisted folder it must fail and name each; with a docs/architecture.md
# whose layer picture differs from layers.txt it must fail and say so; on the clean tree
# (with and without the docs file) it passes.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check_layers.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
engine="$scratch/engine"
mkdir -p "$engine"/{low,left,right,high} "$scratch/docs"
printf 'low\nleft right\nhigh\n' >"$engine/layers.txt"
printf '#include "low/A.h"\n#include <vector>\n#include "B.h"\n' >"$engine/left/B.cpp"
printf '#include "left/B.h"\n#include "low/A.h"\n' >"$engine/high/C.cpp"
bash "$check" "$engine" >"$scratch/out" || { cat "$scratch/out"; echo "clean scratch tree refused"; exit 1; }

picture() {   # the docs page with a layer picture of the given lines
  { printf '# Architecture\n\n<!-- layers: generated from engine/layers.txt, checked by tests/support/check_layers.sh -->\n```\n'
    printf '%s\n' "$@"
    printf '```\n\nAbove the engine sit the productions.\n'; } >"$scratch/docs/architecture.md"
}
picture '      high/' '  left/   right/' '      low/'
bash "$check" "$engine" >"$scratch/out" || { cat "$scratch/out"; echo "a true layer picture refused"; exit 1; }

docs_line='docs/architecture.md: its layer picture differs from engine/layers.txt'
picture '      high/' '  right/   left/' '      low/'
if bash "$check" "$engine" >"$scratch/out"; then echo "a wrong layer picture passed"; exit 1; fi
grep -qxF "$docs_line" "$scratch/out" || { cat "$scratch/out"; echo "missing: $docs_line"; exit 1; }
picture '      high/' '  left/   right/' '      low/'

printf '#include "high/C.h"\n' >"$engine/low/A.cpp"
printf '#include "left/B.h"\n' >"$engine/right/D.h"
mkdir "$engine/stray"
if bash "$check" "$engine" >"$scratch/out"; then echo "wrong includes passed"; exit 1; fi
expected=('engine/low/A.cpp:1: "high/C.h" (high is not below low)'
          'engine/right/D.h:1: "left/B.h" (left is not below right)'
          'engine/stray/ is not in engine/layers.txt')
for line in "${expected[@]}"; do
  grep -qxF "$line" "$scratch/out" || { cat "$scratch/out"; echo "missing: $line"; exit 1; }
done
if grep -qxF "$docs_line" "$scratch/out"; then cat "$scratch/out"; echo "a true layer picture reported"; exit 1; fi
echo "layer check catches upward, neighbour, unlisted and a wrong layer picture"

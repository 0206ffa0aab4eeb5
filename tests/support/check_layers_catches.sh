#!/usr/bin/env bash
# The layer check itself: on a scratch tree with an include that points up, one from a
# neighbour and one unlisted folder it must fail and name each; on the clean tree it passes.
set -euo pipefail
check="$(cd "$(dirname "$0")" && pwd)/check_layers.sh"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch"/{low,left,right,high}
printf 'low\nleft right\nhigh\n' >"$scratch/layers.txt"
printf '#include "low/A.h"\n#include <vector>\n#include "B.h"\n' >"$scratch/left/B.cpp"
printf '#include "left/B.h"\n#include "low/A.h"\n' >"$scratch/high/C.cpp"
bash "$check" "$scratch" >"$scratch/out" || { cat "$scratch/out"; echo "clean scratch tree refused"; exit 1; }

printf '#include "high/C.h"\n' >"$scratch/low/A.cpp"
printf '#include "left/B.h"\n' >"$scratch/right/D.h"
mkdir "$scratch/stray"
if bash "$check" "$scratch" >"$scratch/out"; then echo "wrong includes passed"; exit 1; fi
expected=('engine/low/A.cpp:1: "high/C.h" (high is not below low)'
          'engine/right/D.h:1: "left/B.h" (left is not below right)'
          'engine/stray/ is not in engine/layers.txt')
for line in "${expected[@]}"; do
  grep -qxF "$line" "$scratch/out" || { cat "$scratch/out"; echo "missing: $line"; exit 1; }
done
echo "layer check catches upward, neighbour and unlisted"

#!/usr/bin/env bash
# Fails when a file of engine/ includes a header of a folder above its own (or of a
# neighbour on the same line) in engine/layers.txt, or when a folder of engine/ is not
# in that file. Prints every offending include as FILE:LINE: INCLUDE (folder > folder).
# Usage: check_layers.sh [ENGINE_DIR]
set -euo pipefail
engine="${1:-$(cd "$(dirname "$0")/../../engine" && pwd)}"
declare -A level
n=0
while read -r line; do
  line="${line%%#*}"
  [ -z "${line// /}" ] && continue
  for folder in $line; do level[$folder]=$n; done
  n=$((n + 1))
done <"$engine/layers.txt"

status=0
for dir in "$engine"/*/; do
  folder="$(basename "$dir")"
  if [ -z "${level[$folder]+set}" ]; then
    echo "engine/$folder/ is not in engine/layers.txt"
    status=1
  fi
done

while IFS= read -r hit; do
  file="${hit%%:*}"
  rest="${hit#*:}"
  lineno="${rest%%:*}"
  include="$(sed -E 's/^[^"]*"([^"]+)".*/\1/' <<<"${rest#*:}")"
  from="$(basename "$(dirname "$file")")"
  to="${include%%/*}"
  [ "$to" = "$include" ] && continue       # a bare name: the file's own folder
  [ -z "${level[$to]+set}" ] && continue   # not an engine folder
  [ "$from" = "$to" ] && continue
  if [ "${level[$to]}" -ge "${level[$from]}" ]; then
    echo "engine/$from/$(basename "$file"):$lineno: \"$include\" ($to is not below $from)"
    status=1
  fi
done < <(cd "$engine" && grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' . | sed 's#^\./##')

[ "$status" -eq 0 ] && echo "layers: every include of engine/ points down"
exit "$status"

#!/usr/bin/env bash
# Fails when a file of engine/ includes a header of a folder above its own (or of a
# neighbour on the same line) in engine/layers.txt, or when a folder of engine/ is not
# in that file. Prints every offending include as FILE:LINE: INCLUDE (folder > folder).
# When ENGINE_DIR/../docs/architecture.md exists, its layer picture (the fenced block after
# the line starting "<!-- layers:", one line per layer, top first; blanks and a trailing "/"
# of a folder do not count) must list the layers as engine/layers.txt does.
# Usage: check_layers.sh [ENGINE_DIR]
set -euo pipefail
engine="${1:-$(cd "$(dirname "$0")/../../engine" && pwd)}"
declare -A level
layers=()   # one entry per line of layers.txt, lowest first, folders separated by one space
n=0
while read -r line; do
  line="${line%%#*}"
  [ -z "${line// /}" ] && continue
  read -ra folders <<<"$line"
  for folder in "${folders[@]}"; do level[$folder]=$n; done
  layers+=("${folders[*]}")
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

docs="$engine/../docs/architecture.md"
if [ -f "$docs" ]; then
  expected=""
  for ((i = ${#layers[@]} - 1; i >= 0; i--)); do expected+="${layers[$i]}"$'\n'; done
  found="$(awk '
    m == 0 && index($0, "<!-- layers:") == 1 { m = 1; next }
    m == 1 && /^```/ { m = 2; next }
    m == 2 && /^```/ { exit }
    m == 2 {
      out = ""
      for (i = 1; i <= NF; i++) { w = $i; sub(/\/$/, "", w); out = out (out == "" ? "" : " ") w }
      if (out != "") print out
    }' "$docs")"
  if [ "$found"$'\n' != "$expected" ]; then
    echo "docs/architecture.md: its layer picture differs from engine/layers.txt"
    echo "  engine/layers.txt, top first:"
    printf '%s' "$expected" | sed 's/^/    /'
    echo "  docs/architecture.md (the fenced block after the '<!-- layers:' line):"
    if [ -n "$found" ]; then printf '%s\n' "$found" | sed 's/^/    /'; else echo "    (none)"; fi
    status=1
  fi
fi

if [ "$status" -eq 0 ]; then
  echo "layers: every include of engine/ points down"
  [ -f "$docs" ] && echo "layers: docs/architecture.md draws them as engine/layers.txt lists them"
fi
exit "$status"

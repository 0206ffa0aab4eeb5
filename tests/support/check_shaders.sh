#!/usr/bin/env bash
# check_shaders.sh ROOT: every shader of the engine's data and the template's production
# holds to the rules the strictest drivers apply (NVIDIA's compiler lets much through that
# AMD's, Intel's and Mesa's refuse):
#   - the first line is #version: without it each driver picks its own language (GLSL 1.10,
#     or ES 1.00 for a reference compiler), and what one accepts another refuses;
#   - no float suffix (1.0f) and no HLSL names (saturate, lerp, frac, float2...): only
#     NVIDIA takes them before GLSL 1.30;
#   - a core-profile shader (#version 140 and later without "compatibility") uses neither
#     texture2D, gl_FragColor, gl_TexCoord, ftransform nor attribute and varying;
#   - glslangValidator, the reference compiler, compiles it (implicit conversions,
#     types, built-ins and all) for its stage: .vs vertex, .fs fragment.
set -uo pipefail
root="${1:?usage: check_shaders.sh ROOT}"
command -v glslangValidator >/dev/null || { echo "shaders: glslangValidator is missing (Debian's glslang-tools)"; exit 77; }
failed=0
checked=0
bad() { echo "shaders: $1: $2"; failed=1; }
for f in "$root"/data/shaders/*.[vf]s "$root"/templates/production/data/shaders/*.[vf]s; do
  [ -f "$f" ] || continue
  name="${f#"$root"/}"
  checked=$((checked + 1))
  first="$(head -n 1 "$f")"
  if [[ ! "$first" =~ ^#version\ ([0-9]+)(\ (core|compatibility))?$ ]]; then
    bad "$name" "the first line is not #version N [core|compatibility]: $first"
    continue
  fi
  version="${BASH_REMATCH[1]}"
  profile="${BASH_REMATCH[3]:-}"
  code="$(sed -e 's://.*$::' "$f")" # comments say what they like
  if grep -nE '[0-9]\.[0-9]*f\b|[0-9]f\b' <<<"$code" | grep -v '^1:' >/dev/null; then
    bad "$name" "a float suffix (1.0f): $(grep -nE '[0-9]\.[0-9]*f\b|[0-9]f\b' <<<"$code" | head -n 1)"
  fi
  if grep -nwE 'saturate|lerp|frac|atan2|tex2D|mul|float[234]|half[234]?|fmod' <<<"$code" >/dev/null; then
    bad "$name" "an HLSL name: $(grep -nwE 'saturate|lerp|frac|atan2|tex2D|mul|float[234]|half[234]?|fmod' <<<"$code" | head -n 1)"
  fi
  if [ "$version" -ge 140 ] && [ "$profile" != compatibility ]; then
    if grep -nwE 'texture2D|gl_FragColor|gl_TexCoord|ftransform|attribute|varying|gl_MultiTexCoord[0-7]|gl_ModelViewProjectionMatrix' <<<"$code" >/dev/null; then
      bad "$name" "a compatibility built-in in a core shader: $(grep -nwE 'texture2D|gl_FragColor|gl_TexCoord|ftransform|attribute|varying|gl_MultiTexCoord[0-7]|gl_ModelViewProjectionMatrix' <<<"$code" | head -n 1)"
    fi
  fi
  case "$f" in *.vs) stage=vert ;; *) stage=frag ;; esac
  if ! out="$(glslangValidator -S "$stage" "$f" 2>&1)"; then
    bad "$name" "glslangValidator: $(grep -E 'ERROR' <<<"$out" | head -n 3 | tr '\n' ' ')"
  fi
done
[ "$checked" -gt 0 ] || { echo "shaders: none found under $root"; exit 1; }
[ "$failed" = 0 ] && echo "shaders: all $checked hold to the strict rules"
exit "$failed"

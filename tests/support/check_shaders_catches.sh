#!/usr/bin/env bash
# The shader check refuses each kind of shader a strict driver refuses: one bad shader at a
# time in a scratch tree beside one good one.
set -uo pipefail
check="$(dirname "$0")/check_shaders.sh"
command -v glslangValidator >/dev/null || { echo "glslangValidator is missing"; exit 77; }
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/data/shaders"
good=$'#version 120\nuniform sampler2D tex0;\nvoid main()\n{\n    gl_FragColor = texture2D(tex0, gl_TexCoord[0].xy) * 0.5;\n}\n'
printf '%s' "$good" >"$tmp/data/shaders/good.fs"
bash "$check" "$tmp" >/dev/null || { echo "FAIL: the good shader was refused"; bash "$check" "$tmp"; exit 1; }
failed=0
expect_refused() {
  printf '%s' "$2" >"$tmp/data/shaders/bad.fs"
  if out="$(bash "$check" "$tmp")"; then
    echo "FAIL: $1 passed the check"; failed=1
  else
    echo "ok: $1: $(grep bad.fs <<<"$out" | head -n 1)"
  fi
  rm -f "$tmp/data/shaders/bad.fs"
}
expect_refused "no #version" "${good#*$'\n'}"
expect_refused "a float suffix" $'#version 120\nvoid main()\n{\n    gl_FragColor = vec4(1.0f);\n}\n'
expect_refused "an HLSL name" $'#version 120\nvoid main()\n{\n    gl_FragColor = vec4(saturate(2.0));\n}\n'
expect_refused "texture2D in a core shader" $'#version 150\nuniform sampler2D t;\nout vec4 c;\nvoid main()\n{\n    c = texture2D(t, vec2(0.0));\n}\n'
expect_refused "an int where GLSL 1.10 wants a float" $'#version 110\nvoid main()\n{\n    float x = 1;\n    gl_FragColor = vec4(x);\n}\n'
exit "$failed"

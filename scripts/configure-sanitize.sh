#!/usr/bin/env bash
# Configures the sanitizer build shared by scripts/sanitize.sh and fuzz/run.sh: clang,
# AddressSanitizer and UndefinedBehaviorSanitizer everywhere, the engine also instrumented
# for libFuzzer's coverage, optimised a little (-O1) with line tables for the reports.
# Usage: scripts/configure-sanitize.sh BUILD_DIR
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$1" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DENGINE_SANITIZE=ON -DENGINE_FUZZ=ON -DENGINE_BUILD_TESTS=ON \
  -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_FLAGS_SANITIZE="-O1 -gline-tables-only" \
  -DCMAKE_C_FLAGS_SANITIZE="-O1 -gline-tables-only" "${launcher[@]}" >/dev/null

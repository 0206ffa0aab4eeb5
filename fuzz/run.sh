#!/usr/bin/env bash
# Builds the script fuzzer with clang in its own build directory and runs it for the
# given number of seconds (default 60) on a copy of the starting corpus.
# Exits non-zero when the fuzzer finds a crash, a sanitizer report, a leak or a hang.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
work="$(mktemp -d "${TMPDIR:-/tmp}/fuzz_script_run.XXXXXX")"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DENGINE_FUZZ=ON -DENGINE_BUILD_TESTS=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz_script -j2

mkdir -p "$work/corpus" "$work/artifacts"
cp "$root"/fuzz/corpus/* "$work/corpus/"
echo "fuzzing for ${seconds}s in $work"

status=0
TMPDIR="$work" "$build/fuzz/fuzz_script" "$work/corpus" -max_total_time="$seconds" -max_len=4096 -timeout=10 -dict="$root/fuzz/script.dict" \
    -rss_limit_mb=2048 -artifact_prefix="$work/artifacts/" -print_final_stats=1 || status=$?

if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
    echo "fuzz_script found a problem; inputs kept in $work/artifacts" >&2
    exit 1
fi
rm -rf "$work"
echo "no findings"

#!/usr/bin/env bash
# Builds the fuzzers in the sanitizer build (scripts/configure-sanitize.sh: clang, the
# engine instrumented for coverage; scripts/sanitize.sh builds the same) and runs each on a copy
# of its starting corpus, sharing the given number of seconds (default 60): three sevenths
# for the script loader, the rest shared by the font reader, the OBJ mesh reader, the spline
# reader, the audio layer's decoder, the sync editor's message reader and the track file
# reader. Inputs that once failed are kept in fuzz/findings/ and read by the unit tests.
# Usage: fuzz/run.sh [seconds] [script|bmfont|obj|spline|audio|sync_messages|track_file ...]
# FUZZ_SEED=N gives every fuzzer the same seed (random otherwise).
# Exits non-zero when a fuzzer finds a crash, a sanitizer report, a leak or a hang.
set -euo pipefail

seconds="${1:-60}"
shift || true
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(script bmfont obj spline audio sync_messages track_file)

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-${SANITIZE_BUILD_DIR:-$root/build-sanitize}}"

# name: corpus directory, dictionary, share of the time
declare -A corpus=([script]="$root/fuzz/corpus" [bmfont]="$root/fuzz/corpus_bmfont" [obj]="$root/fuzz/corpus_obj" [spline]="$root/fuzz/corpus_spline" [audio]="$root/fuzz/corpus_audio" [sync_messages]="$root/fuzz/corpus_sync" [track_file]="$root/fuzz/corpus_track_file")
declare -A dict=([script]="$root/fuzz/script.dict" [bmfont]="$root/fuzz/bmfont.dict" [obj]="$root/fuzz/obj.dict" [spline]="$root/fuzz/spline.dict" [audio]="$root/fuzz/audio.dict" [sync_messages]="$root/fuzz/sync.dict" [track_file]="$root/fuzz/track_file.dict")
declare -A weight=([script]=3 [bmfont]=1 [obj]=1 [spline]=1 [audio]=1 [sync_messages]=1 [track_file]=1)
# Sound files need room for a header and some frames.
declare -A maxlen=([audio]=16384)

total_weight=0
for t in "${targets[@]}"; do
    [ -n "${weight[$t]:-}" ] || { echo "unknown fuzz target: $t" >&2; exit 2; }
    total_weight=$((total_weight + weight[$t]))
done

"$root/scripts/configure-sanitize.sh" "$build"
cmake --build "$build" $(printf -- '--target fuzz_%s ' "${targets[@]}") -j2

# Leaks inside third-party libraries are no findings (the same list as the sanitizer runs').
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
failed=0
for t in "${targets[@]}"; do
    share=$((seconds * weight[$t] / total_weight))
    [ "$share" -lt 1 ] && share=1
    work="$(mktemp -d "${TMPDIR:-/tmp}/fuzz_${t}_run.XXXXXX")"
    mkdir -p "$work/corpus" "$work/artifacts"
    cp "${corpus[$t]}"/* "$work/corpus/"
    echo "fuzz_$t: fuzzing for ${share}s in $work"

    status=0
    TMPDIR="$work" "$build/fuzz/fuzz_$t" "$work/corpus" -max_total_time="$share" -max_len="${maxlen[$t]:-4096}" -timeout=10 \
        -dict="${dict[$t]}" -rss_limit_mb=2048 -artifact_prefix="$work/artifacts/" -print_final_stats=1 ${FUZZ_SEED:+-seed="$FUZZ_SEED"} || status=$?

    if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
        echo "fuzz_$t found a problem; inputs kept in $work/artifacts" >&2
        failed=1
    else
        rm -rf "$work"
    fi
done
[ "$failed" -eq 0 ] || exit 1
echo "no findings"

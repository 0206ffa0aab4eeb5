#!/usr/bin/env bash
# Builds the engine, the tests and both programs with AddressSanitizer and
# UndefinedBehaviorSanitizer (clang) into build-sanitize/, the build the fuzzers share,
# then runs the unit tests, the GL tests and one end-to-end run of each program (seeks,
# reloads on save, the developer GUI).
# Fails on any sanitizer report: every report is written to a file of its own, and any
# such file fails the run, whatever the exit code of the run that wrote it.
# Only leaks inside third-party libraries are suppressed (scripts/lsan.supp).
# Usage: scripts/sanitize.sh [--build-only]
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SANITIZE_BUILD_DIR:-$root/build-sanitize}"
jobs="${JOBS:-$(nproc)}"

"$root/scripts/configure-sanitize.sh" "$build" || exit 1
cmake --build "$build" -j"$jobs" --target unit_tests gl_tests orvi poemdisk grab_screen gui_testbed \
  fuzz_script fuzz_bmfont fuzz_obj fuzz_spline fuzz_audio fuzz_sync_messages fuzz_track_file || exit 1
[ "${1:-}" = --build-only ] && exit 0

reports="$(mktemp -d "${TMPDIR:-/tmp}/sanitize.XXXXXX")"
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
unset DISPLAY WAYLAND_DISPLAY

# Each step leaves NAME.failed behind when it fails, so that steps can run side by side.
step() {
  local name="$1"; shift
  local start=$SECONDS
  if "$@" >"$reports/$name.out" 2>&1; then
    echo "sanitize: $name passed ($((SECONDS - start)) s)"
  else
    echo "sanitize: $name FAILED ($((SECONDS - start)) s)"
    tail -n 40 "$reports/$name.out"
    touch "$reports/$name.failed"
    return 1
  fi
}
# An end-to-end run that fails is run once more, said so in a line: once in three runs the
# sanitized intro's start-up dialog did not show within 30 s on a machine at rest, not
# pinned down yet. A sanitizer report of the first run still fails the whole run.
again() {
  local name="$1"; shift
  step "$name" "$@" && return 0
  echo "sanitize: $name is run again"
  rm -f "$reports/$name.failed"
  step "$name" "$@"
}
e2e() { again "$1" bash "$root/tests/e2e/$1.sh" "$build/orvi" "$root"; }

# Two lanes: the runs wait on windows and clocks much of the time, and each has its own Xvfb.
{
  step unit_tests "$build/tests/unit_tests"
  step gl_tests "$root/tests/support/on_xvfb.sh" "$build/tests/gl_tests"
  e2e e2e_orvi_intro
} &
{
  e2e e2e_orvi_gui
  e2e e2e_orvi_reload_on_save
  again e2e_poemdisk_run bash "$root/tests/e2e/poemdisk/e2e_poemdisk_run.sh" "$build/poemdisk" "$root"
} &
wait
failed=0
[ -z "$(find "$reports" -name '*.failed')" ] || failed=1

found=$(find "$reports" -name 'asan.*' -o -name 'ubsan.*' | sort)
if [ -n "$found" ]; then
  echo "sanitize: reports from the sanitizers:"
  for f in $found; do echo "== $f"; head -n 60 "$f"; done
  failed=1
fi
if [ "$failed" -eq 0 ]; then
  rm -rf "$reports"
  echo "sanitize: no findings"
else
  echo "sanitize: outputs kept in $reports"
fi
exit "$failed"

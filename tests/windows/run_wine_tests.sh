#!/usr/bin/env bash
# run_wine_tests.sh [BUILD_WINDOWS]: the Windows build (scripts/build-windows.sh) tested
# under Wine on a private Xvfb, with a private HOME and a Wine prefix made once per run in
# BUILD_WINDOWS/wine-run/:
#   unit      unit_tests.exe, the unit tests cross-built from the same sources
#   gl        gl_tests.exe, the GL tests (Wine draws with the host's Mesa)
#   orvi      orvi.exe: the Win32 dialog answered with Return, the demo draws (frames read
#             back from the screen), the sound reaches the ALSA file sink that HOME's
#             .asoundrc defines, Escape ends it with 0 and log.txt holds start and end
#   unicode   orvi.exe from a folder with a non-ASCII name, with its data beside it
#   reload    a shader saved while orvi.exe plays is reloaded
#   sync      orvi.exe links to the stand-in sync editor (Linux-built) over TCP
#   capture   orvi-capture.exe renders through an encoder it starts with CreateProcess
#   poemdisk  poemdisk.exe: its dialog answered, it draws, Escape ends it
#   template  the template's production built against the installed engine package plays
#   release   the Windows engine's orvi-package packs orvi, the template's production and a
#             data-only folder (with the player) as zips; each plays from a read-only folder
#             (the log then in %TEMP%), intro and template with sound in the file sink, the intro and
#             the folder end on Escape, the template on Alt+F4, and with
#             the driver's GL held at 1.4 a box names what the program needs
# Prints one line per part and closes with "N passed, N failed"; exit 1 when one failed.
# WINE_TESTS="orvi sync" runs only the named parts.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "${1:-$root/build-windows}")"
linux_build="${ORVI_LINUX_BUILD:-$root/build}"
parts="${WINE_TESTS:-unit gl orvi unicode reload sync capture poemdisk template release}"
[ -f "$build/orvi.exe" ] || { echo "no $build/orvi.exe: run scripts/build-windows.sh first" >&2; exit 1; }

run="$build/wine-run"
# A read-only mount an interrupted run left behind.
findmnt -rno TARGET 2>/dev/null | grep -F "$run/" | sort -r | while read -r m; do umount "$m"; done
rm -rf "$run"
mkdir -p "$run/home"
export HOME="$run/home" WINEPREFIX="$run/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64 LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY SDL_AUDIODRIVER
# Wine's sound goes through ALSA; the default device of this HOME is a file.
sound="$run/sound.raw"
cat >"$HOME/.asoundrc" <<EOF
pcm.!default {
  type file
  slave.pcm "null"
  file "$sound"
  format "raw"
}
EOF

source "$root/tests/support/xvfb.sh"
XVFB_SCREEN=1280x1024x24
wineserver_pid=""
readonly_mounts=()
finish() {
  [ -n "${APP_PID:-}" ] && kill "$APP_PID" 2>/dev/null
  for m in "${readonly_mounts[@]}"; do umount "$m" 2>/dev/null; done
  wineserver -k >/dev/null 2>&1
  xvfb_stop
}
trap finish EXIT
xvfb_start || { echo "cannot start Xvfb" >&2; exit 1; }
start=$SECONDS
wineboot -i >/dev/null 2>&1
# A program that crashes ends there: no debugger is started to wait for somebody.
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ /d '' /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 1 /f >/dev/null 2>&1
wineserver -p >/dev/null 2>&1 # kept running for the whole run
echo "wine: prefix made in $((SECONDS - start)) s"

passed=0
failed=0
note() { echo "  $*"; }
result() {
  if [ "$2" = 0 ]; then
    passed=$((passed + 1))
    echo "PASS: $1 ($3 s)"
  else
    failed=$((failed + 1))
    echo "FAIL: $1 ($3 s)"
  fi
}

# Window helpers of the Linux end-to-end tests (tap, find_window, press).
source <(sed -n '/^tap() {/,/^}/p; /^find_window() {/,/^}/p; /^press() {/,/^}/p' "$root/tests/e2e/lib.sh")

APP_PID=""
WORK=""
# start_exe FOLDER EXE [ARGS...]: runs a Windows program in FOLDER under Wine; its output
# goes to FOLDER (EXE_OUT names another folder for a program in a read-only one).
start_exe() {
  local folder="$1" to="${EXE_OUT:-$1}"; shift
  (cd "$folder" && exec wine "$@" >"$to/stdout.txt" 2>"$to/stderr.txt") &
  APP_PID=$!
}
# ended_within SECONDS: true, with RC its exit code, once the program has ended; false
# when it still runs after SECONDS.
ended_within() {
  local i
  for i in $(seq $(($1 * 10))); do
    if ! kill -0 "$APP_PID" 2>/dev/null; then
      wait "$APP_PID"
      RC=$?
      APP_PID=""
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# wait_exe SECONDS: waits for the program (killed after SECONDS); RC is its exit code.
wait_exe() {
  ended_within "$1" && return 0
  echo "  the program did not end within $1 s"
  kill "$APP_PID" 2>/dev/null
  RC=124
  return 1
}
# wait_log FOLDER TEXT [SECONDS]: waits until FOLDER/log.txt has a line holding TEXT.
wait_log() {
  local i
  for i in $(seq $((${3:-90} * 10))); do
    grep -qF -- "$2" "$1/log.txt" 2>/dev/null && return 0
    [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null && { echo "  the program ended early"; return 1; }
    sleep 0.1
  done
  echo "  no \"$2\" in the log within ${3:-90} s"
  return 1
}
show_failure() {
  [ -f "$1/log.txt" ] && { echo "  --- log.txt"; tail -n 15 "$1/log.txt" | sed 's/^/  /'; }
  [ -s "$1/stderr.txt" ] && { echo "  --- stderr"; grep -v '^ALSA lib' "$1/stderr.txt" | tail -n 10 | sed 's/^/  /'; }
  return 1
}
grab() { "$linux_build/grab_screen" "$@"; }
# frame_drawn [COLOURS]: the screen comes to hold a real picture (more than COLOURS
# colours, 500 unless given: not one flat field) within 30 s.
frame_drawn() {
  local line colours i least="${1:-500}"
  for i in $(seq 150); do
    line="$(grab)" || return 1
    colours="$(sed -n 's/.* colours \([0-9]*\).*/\1/p' <<<"$line")"
    [ "${colours:-0}" -gt "$least" ] && break
    sleep 0.2
  done
  note "screen: $line"
  [ "${colours:-0}" -gt "$least" ]
}
# sound_played: samples that are not all zero reach the file sink.
sound_played() {
  local i bytes=0
  for i in $(seq 100); do
    bytes="$(stat -c %s "$sound" 2>/dev/null || echo 0)"
    [ "$bytes" -gt 200000 ] && break
    sleep 0.1
  done
  note "sound file: $bytes bytes"
  [ "$bytes" -gt 200000 ] || { echo "  no sound reached the ALSA file sink"; return 1; }
  [ "$(head -c 200000 "$sound" | tr -d '\0' | wc -c)" -gt 10000 ] || { echo "  the sound is silence"; return 1; }
}
# new_folder NAME: a folder for one program run, with the repository's data in it.
new_folder() {
  WORK="$run/$1"
  rm -rf "$WORK"
  mkdir -p "$WORK"
  cp -r "$root/data" "$WORK/data"
}
# play_orvi FOLDER EXE: starts the intro, answers its dialog with Return, waits until it plays.
play_orvi() {
  start_exe "$1" "$2"
  press '^Orvi Velunor$' Return
  wait_log "$1" "starting demo now!" 120
}
# stop_window TITLE_REGEX: Escape in the window; the program must end with 0.
stop_window() {
  press "$1" Escape
  wait_exe 60 || return 1
  [ "$RC" = 0 ] || { echo "  exit code $RC"; return 1; }
}

# gtest_part NAME EXE: one test program; every test must pass (a test that cannot hold
# on Windows skips itself and says why).
gtest_part() {
  local out="$run/$1.txt"
  (cd "$build" && wine "$2" 2>&1 | tr -d '\r' >"$out"; exit "${PIPESTATUS[0]}")
  local rc=$?
  grep -E '^\[  (PASSED|FAILED|SKIPPED) *\] [0-9]+ tests?|tests? from .* ran' "$out" | sed 's/^/  /'
  # Each skipped test with the reason it gives.
  awk '/: Skipped$/ { getline reason; pending = reason; next }
       /^\[  SKIPPED \] [A-Za-z].*\([0-9]+ ms\)$/ { print "  skipped: " $4 ": " pending; pending = "" }' "$out"
  [ "$rc" = 0 ] || { grep -B6 -E '^\[  FAILED  \] [A-Za-z]' "$out" | head -n 80 | sed 's/^/  /'; return 1; }
}

part_unit() {
  echo "  not built for Windows: test_platform_dialog.cpp (the GTK dialog), test_sync_editor_client.cpp and"
  echo "  test_sync_editor_session.cpp (play the editor on BSD sockets), test_spline.cpp (replaces fsync,"
  echo "  reads /proc/self/fd), test_textures.cpp (writes its pictures with DevIL)"
  gtest_part unit unit_tests.exe
}
# The GL tests each in a process of their own, as ctest runs them on Linux: a test's GL
# state and windows never reach the next.
part_gl() {
  local list="$run/gl-list.txt" out="$run/gl.txt" test ran=0 bad=0 skipped=0
  (cd "$build" && wine gl_tests.exe --gtest_list_tests 2>/dev/null | tr -d '\r') |
    awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }' >"$list"
  : >"$out"
  while read -r test; do
    ran=$((ran + 1))
    local one="$run/gl-one.txt"
    (cd "$build" && timeout 300 wine gl_tests.exe --gtest_filter="$test" 2>&1 | tr -d '\r' >"$one"; exit "${PIPESTATUS[0]}")
    local rc=$?
    cat "$one" >>"$out"
    if grep -q "^\[  SKIPPED \] $test " "$one"; then
      skipped=$((skipped + 1))
      echo "  skipped: $test: $(awk '/: Skipped$/ { getline; print; exit }' "$one")"
    elif [ "$rc" != 0 ] || ! grep -q "^\[       OK \] $test " "$one"; then
      bad=$((bad + 1))
      echo "  FAILED: $test (exit $rc)"
      grep -v '^ALSA lib' "$one" | grep -B2 -A8 -E 'Failure|page fault' | head -n 30 | sed 's/^/    /'
    fi
  done <"$list"
  echo "  $ran GL tests, each in its own process: $((ran - bad - skipped)) passed, $bad failed, $skipped skipped"
  [ "$ran" -gt 0 ] && [ "$bad" = 0 ]
}

part_orvi() {
  new_folder orvi
  : >"$sound"
  play_orvi "$WORK" "$build/orvi.exe" || { show_failure "$WORK"; return 1; }
  local id
  id="$(find_window 30 --name '^time = ')" || { echo "  no demo window"; show_failure "$WORK"; return 1; }
  frame_drawn || { echo "  the screen holds no picture"; return 1; }
  sound_played || return 1
  stop_window '^time = ' || { show_failure "$WORK"; return 1; }
  for line in "initializing demo" "window created, starting up openGL" "loading sound orvi.ogg" \
              "starting demo now!" "demo stopped!" "demo quitting.."; do
    grep -qF "$line" "$WORK/log.txt" || { echo "  no \"$line\" in the log"; return 1; }
  done
  # Every line ends with a bare line feed, as on Linux.
  ! grep -q $'\r' "$WORK/log.txt" || { echo "  the log has carriage returns"; return 1; }
}

# The program and its data in a folder named with letters beyond ASCII, started from
# elsewhere: the data beside the program is found and read, and the log is written there.
part_unicode() {
  local folder="$run/Demoparty Ähtäri ñ 東京"
  rm -rf "$folder"
  mkdir -p "$folder"
  cp "$build"/orvi.exe "$build"/*.dll "$folder/"
  cp -r "$root/data" "$folder/data"
  mkdir -p "$run/elsewhere"
  # The log stays where the program was started.
  WORK="$run/elsewhere"
  start_exe "$WORK" "$folder/orvi.exe"
  press '^Orvi Velunor$' Return
  wait_log "$WORK" "starting demo now!" 120 || { show_failure "$WORK"; return 1; }
  grep -qF "reading the data/ beside the program in" "$WORK/log.txt" || { echo "  the data beside the program was not named"; return 1; }
  grep -qF "Ähtäri ñ 東京" "$WORK/log.txt" || { echo "  the folder's name is not in the log as UTF-8"; return 1; }
  stop_window '^time = '
}

part_reload() {
  new_folder reload
  play_orvi "$WORK" "$build/orvi.exe" || { show_failure "$WORK"; return 1; }
  local shader="$WORK/data/shaders/plasma.fs"
  [ -f "$shader" ] || { echo "  no plasma.fs"; return 1; }
  printf '\n// saved again\n' >>"$shader"
  wait_log "$WORK" "file saved, reloading data/shaders/plasma.fs" 30 || { show_failure "$WORK"; return 1; }
  # A save through a rename of a finished file (as editors do) is taken too.
  cp "$WORK/data/script.txt" "$WORK/data/script.txt.new"
  printf '\n' >>"$WORK/data/script.txt.new"
  mv "$WORK/data/script.txt.new" "$WORK/data/script.txt"
  wait_log "$WORK" "file saved, reloading data/script.txt" 30 || { show_failure "$WORK"; return 1; }
  stop_window '^time = '
}

# The stand-in editor (PORT COMMANDS EVENTS: it listens, takes commands from a fifo and
# writes what the demo sent to an events file): the demo connects, asks for its tracks,
# reports its row while playing, follows a pause and a row set by the editor.
part_sync() {
  local editor="$linux_build/fake_sync_editor"
  [ -x "$editor" ] || { echo "  no $editor (the Linux build's)"; return 1; }
  new_folder sync
  local fifo="$WORK/editor.fifo" events="$WORK/editor.txt"
  mkfifo "$fifo"
  : >"$events"
  "$editor" 0 "$fifo" "$events" &
  local editor_pid=$!
  exec 3<>"$fifo"
  wait_event() {
    local i
    for i in $(seq $((${2:-60} * 10))); do
      grep -qE -- "$1" "$events" && return 0
      sleep 0.1
    done
    echo "  the editor did not see '$1'"; sed 's/^/  editor: /' "$events" | tail -n 5
    return 1
  }
  stop_editor() { printf 'quit\n' >&3; exec 3>&-; wait "$editor_pid" 2>/dev/null; }
  wait_event '^listening [0-9]+$' 10 || { kill $editor_pid; return 1; }
  local port
  port="$(sed -nE 's/^listening ([0-9]+)$/\1/p' "$events" | head -n 1)"
  sed -i -E "s/^\tdevelopermode = true$/\tdevelopermode = true\n\tsynceditor = 127.0.0.1:$port/" "$WORK/data/script.txt"
  grep -q "synceditor = 127.0.0.1:$port" "$WORK/data/script.txt" || { echo "  could not name the editor"; stop_editor; return 1; }
  play_orvi "$WORK" "$build/orvi.exe" || { stop_editor; show_failure "$WORK"; return 1; }
  wait_log "$WORK" "sync editor connected at 127.0.0.1:$port" 30 || { stop_editor; show_failure "$WORK"; return 1; }
  wait_event '^track [0-9]+ orvi:scrollerspeed$' 60 || { stop_editor; return 1; }
  wait_event '^row [0-9]+$' 30 || { stop_editor; return 1; }
  # Paused and moved to row 120 (7.5 s at 120 BPM, 8 rows a beat) by the editor.
  printf 'pause 1\nrow 120\n' >&3
  local i id caption=""
  id="$(find_window 30 --name '^time = ')"
  for i in $(seq 100); do
    caption="$(timeout 5 xdotool getwindowname "$id" 2>/dev/null)"
    [[ "$caption" == "time = 7500 "* ]] && break
    sleep 0.1
  done
  note "caption: $caption"
  [[ "$caption" == "time = 7500 "* ]] || { echo "  the editor's row did not move the clock"; stop_editor; return 1; }
  stop_editor
  wait_log "$WORK" "sync editor connection to 127.0.0.1:$port closed" 30 || { show_failure "$WORK"; return 1; }
  stop_window '^time = '
}

# orvi-capture.exe feeds its frames through a pipe to an encoder it starts with
# CreateProcess: the stand-in encoder, found as "ffmpeg" beside the program, counts the
# bytes. 2 s at 30 fps and 160x120 RGBA are 60 * 76800 bytes.
part_capture() {
  new_folder capture
  mkdir -p "$WORK/bin"
  cp "$build"/orvi-capture.exe "$build"/*.dll "$WORK/bin/"
  cp "$build/stand_in_encoder.exe" "$WORK/bin/ffmpeg.exe"
  (cd "$WORK" && timeout 300 wine "$WORK/bin/orvi-capture.exe" --size 160x120 --fps 30 --to 2000 --out a.mp4 \
    >"$WORK/stdout.txt" 2>"$WORK/stderr.txt")
  local rc=$?
  [ "$rc" = 0 ] || { echo "  capture exit code $rc"; show_failure "$WORK"; return 1; }
  grep -q "wrote a.mp4: 60 frames, 160x120 at 30 fps" "$WORK/stderr.txt" || { show_failure "$WORK"; return 1; }
  note "a.mp4: $(head -n 1 "$WORK/a.mp4")"
  [ "$(head -n 1 "$WORK/a.mp4")" = "bytes $((60 * 160 * 120 * 4))" ] || { echo "  the encoder got other bytes"; return 1; }
  ! ls "$WORK"/.a.mp4.partial* >/dev/null 2>&1 || { echo "  a partial file was left"; return 1; }
}

part_poemdisk() {
  new_folder poemdisk
  start_exe "$WORK" "$build/poemdisk.exe"
  press '^Sollemar$' Return
  wait_log "$WORK" "FMOD init successful" 120 || { show_failure "$WORK"; return 1; }
  find_window 30 --name 'Sollemar|time = ' >/dev/null || { echo "  no window"; return 1; }
  # The title screen: light text on a dark field.
  frame_drawn 40 || { echo "  the screen holds no picture"; return 1; }
  # Escape leaves the screen it is on; on the title it ends the program.
  local i
  for i in 1 2 3 4; do
    press 'Sollemar|time = ' Escape
    ended_within 10 && break
  done
  [ -z "$APP_PID" ] || { echo "  Escape did not end the program"; show_failure "$WORK"; return 1; }
  [ "$RC" = 0 ] || { echo "  exit code $RC"; return 1; }
}

part_template() {
  local folder="$run/template"
  rm -rf "$folder"
  cp -r "$build/template-production" "$folder"
  WORK="$folder"
  start_exe "$folder" "$folder/pulse.exe"
  press '^pulse$' Return
  wait_log "$folder" "starting demo now!" 120 || { show_failure "$folder"; return 1; }
  frame_drawn || { echo "  the screen holds no picture"; return 1; }
  stop_window 'pulse|time = ' || { show_failure "$folder"; return 1; }
}

# read_only FOLDER: nothing can be written in FOLDER any more (a read-only bind mount for
# root, whom permissions do not stop; for anybody else the write bits go).
read_only() {
  if [ "$(id -u)" = 0 ]; then
    mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" || return 1
    readonly_mounts+=("$1")
  else
    chmod -R a-w "$1"
  fi
  ! touch "$1/probe" 2>/dev/null || { echo "  $1 could still be written"; return 1; }
}
# temp_log NAME: the log a program left in Wine's %TEMP% (its folder could not be written).
temp_log() { find "$WINEPREFIX/drive_c/users" -path '*/Temp/*' -name "$1-log.txt" -print -quit 2>/dev/null; }
wait_temp_log() {
  local i log
  for i in $(seq $((${3:-90} * 10))); do
    log="$(temp_log "$1")"
    [ -n "$log" ] && grep -qF -- "$2" "$log" && return 0
    [ -n "$APP_PID" ] && ! kill -0 "$APP_PID" 2>/dev/null && { echo "  the program ended early"; break; }
    sleep 0.1
  done
  echo "  no \"$2\" in %TEMP%'s $1-log.txt within ${3:-90} s"
  [ -n "$log" ] && tail -n 15 "$log" | sed 's/^/  /'
  return 1
}
# unpack ZIP: the release unpacked into its own read-only folder; FOLDER is where it lies.
unpack() {
  local into="$run/party/$(basename "$1" .zip)"
  mkdir -p "$into"
  unzip -q "$1" -d "$into" || { echo "  cannot unpack $1"; return 1; }
  FOLDER="$(find "$into" -mindepth 1 -maxdepth 1 -type d -print -quit)"
  (cd "$(dirname "$1")" && sha256sum -c --quiet "$(basename "$1").sha256") || { echo "  the checksum does not hold"; return 1; }
  read_only "$into"
}

part_release() {
  local EXE_OUT="$run"
  local packer="$build/engine-prefix/bin/orvi-package" dist="$run/dist" log
  rm -rf "$run/partyrings"
  "$root/scripts/new-production.sh" --data-only rings "$run/partyrings" >/dev/null || { echo "  no data-only folder"; return 1; }
  for production in "$root/productions/orvi" "$build/template-source" "$run/partyrings"; do
    log="$run/package-$(basename "$production").txt"
    ORVI_RELEASE_BUILD="$run/release-build/$(basename "$production")" SOURCE_DATE_EPOCH=1767225600 \
      "$packer" "$production" --version test --out "$dist" >"$log" 2>&1 ||
      { echo "  orvi-package $production failed:"; tail -n 20 "$log" | sed 's/^/  /'; return 1; }
    grep '^orvi-package: \(bundled\|wrote\)' "$log" | sed 's/^/  /'
  done
  # What the zip holds: the program, its DLLs, the data (as a party copy), the README.
  local listing
  listing="$(unzip -Z1 "$dist/orvi-test-windows-x86_64.zip")"
  for entry in orvi-test/orvi.exe orvi-test/SDL2.dll orvi-test/glew32.dll orvi-test/libsndfile.dll \
               orvi-test/README.txt orvi-test/data/script.txt orvi-test/data/audio/orvi.ogg; do
    grep -qx "$entry" <<<"$listing" || { echo "  the zip lacks $entry"; return 1; }
  done
  ! grep -q 'log\.txt$\|\.a$\|\.cmake$' <<<"$listing" || { echo "  the zip holds what no party copy needs"; return 1; }

  # The intro from a read-only folder: the log goes to %TEMP%, Escape ends it with 0.
  local FOLDER
  unpack "$dist/orvi-test-windows-x86_64.zip" || return 1
  grep -q "developermode = false" "$FOLDER/data/script.txt" || { echo "  the party copy keeps developer mode"; return 1; }
  grep -q $'\r$' "$FOLDER/README.txt" || { echo "  the README has no Windows line ends"; return 1; }
  : >"$sound"
  WORK="$FOLDER"
  start_exe "$FOLDER" "$FOLDER/orvi.exe"
  press '^Orvi Velunor$' Return
  wait_temp_log orvi "starting demo now!" 120 || { show_failure "$FOLDER"; return 1; }
  frame_drawn || { echo "  the screen holds no picture"; return 1; }
  sound_played || return 1
  press 'Orvi Velunor' Escape
  wait_exe 60 || return 1
  [ "$RC" = 0 ] || { echo "  exit code $RC after Escape"; return 1; }
  grep -qF "demo quitting.." "$(temp_log orvi)" || { echo "  the log in %TEMP% has no end"; return 1; }

  # The template's production: Alt+F4 ends it.
  unpack "$dist/pulse-test-windows-x86_64.zip" || return 1
  local pulse="$FOLDER"
  : >"$sound"
  start_exe "$FOLDER" "$FOLDER/pulse.exe"
  press '^pulse$' Return
  wait_temp_log pulse "starting demo now!" 120 || return 1
  frame_drawn || { echo "  the screen holds no picture"; return 1; }
  sound_played || return 1
  local id
  id="$(find_window 30 --name 'pulse')" || { echo "  no window"; return 1; }
  timeout 10 xdotool windowfocus --sync "$id" keydown alt keydown F4 >/dev/null 2>&1
  sleep 0.5
  timeout 10 xdotool keyup F4 keyup alt >/dev/null 2>&1
  wait_exe 60 || return 1
  [ "$RC" = 0 ] || { echo "  exit code $RC after Alt+F4"; return 1; }

  # The data-only folder, shipped with the player under the folder's name.
  unpack "$dist/partyrings-test-windows-x86_64.zip" || return 1
  [ -f "$FOLDER/partyrings.exe" ] && [ -f "$FOLDER/data/script.txt" ] || { echo "  the folder's zip lacks its player or script"; return 1; }
  start_exe "$FOLDER" "$FOLDER/partyrings.exe"
  press '^partyrings$' Return
  wait_temp_log partyrings "starting demo now!" 120 || return 1
  frame_drawn 100 || { echo "  the screen holds no picture"; return 1; }
  press 'partyrings' Escape
  wait_exe 60 || return 1
  [ "$RC" = 0 ] || { echo "  exit code $RC after Escape"; return 1; }
  FOLDER="$pulse"

  # A driver with too old an OpenGL (Windows's own has 1.1): a box names what is needed.
  rm -f "$(temp_log pulse)"
  MESA_GL_VERSION_OVERRIDE=1.4 start_exe "$FOLDER" "$FOLDER/pulse.exe"
  press '^pulse$' Return
  find_window 60 --name '^Error$' >/dev/null || { echo "  no error box with GL 1.4"; return 1; }
  # SDL's own request of a 2.1 context fails first here, as it does with Windows's own
  # driver, which has no 2.1 contexts at all.
  wait_temp_log pulse "Cannot start OpenGL (no OpenGL context is made): " 30 || return 1
  grep -qF "This program needs OpenGL 2.1: install the graphics card maker's driver" "$(temp_log pulse)" ||
    { echo "  the line does not say what is needed"; return 1; }
  press '^Error$' Return
  wait_exe 60 || return 1
  [ "$RC" = 1 ] || { echo "  exit code $RC after the box"; return 1; }
}

for part in $parts; do
  t=$SECONDS
  echo "--- $part"
  "part_$part"
  result "$part" $? $((SECONDS - t))
  [ -n "$APP_PID" ] && { kill "$APP_PID" 2>/dev/null; APP_PID=""; }
  wineserver -k >/dev/null 2>&1 # nothing of one part lives on into the next
done
echo "wine tests took $((SECONDS - start)) s"
echo "$passed passed, $failed failed"
[ "$failed" = 0 ]

#!/usr/bin/env bash
# Bad data, one file at a time: each kind of data file (script, picture, shader, font,
# song, spline, mesh for the intro; poem and poetry script for the poetry disk) is given
# each bad form a user meets: missing, empty, truncated, random bytes, a directory in its
# place, 50 MB of garbage, the content of another format, mixed line ends with a
# byte-order mark, and a name differing only in case. Every run must start, play and end
# with exit code 0 — except a script that exists but cannot be read (a directory, far too
# large): that run shows the error box naming it and ends with exit code 1 — log a line
# naming the file wherever it cannot be used (a file of another
# case, or with a byte-order mark and CR LF line ends, may well be read; a song or poem cut
# short is only a shorter one), and write nothing into data/. The cases run in parallel,
# each on its own Xvfb.
# Usage: tests/matrix/bad_data.sh ORVI ROOT [KIND FORM]   (one case, or the whole table)
ORVI="$1"; ROOT="$2"
SELF="$(realpath -- "$0")"
JOBS="${BAD_DATA_JOBS:-3}"
# A small screen: the runs are about reading files, and a software renderer draws a small
# window quickly.
export XVFB_SCREEN="${XVFB_SCREEN:-640x480x24}"

# kind: the file (under data/) and the program reading it
declare -A target=(
  [script]=script.txt [picture]=graphics/title.png [shader]=shaders/plasma.fs
  [font]=fonts/scroller.fnt [song]=audio/orvi.ogg [spline]=splines/testispline.txt
  [mesh]=meshes/heart.obj [poem]=poems/harbour.txt [poetry]=poetry.txt)
declare -A program=([poem]=poemdisk [poetry]=poemdisk)
KINDS=(${BAD_DATA_KINDS:-script picture shader font song spline mesh poem poetry})
FORMS=(missing empty truncated random directory huge otherformat crlf_bom case)

if [ $# -lt 4 ]; then
  # The whole table: each case in a process of its own, JOBS at a time.
  results="$(mktemp -d)"
  trap 'rm -rf "$results"' EXIT
  for k in "${KINDS[@]}"; do for f in "${FORMS[@]}"; do echo "$k $f"; done; done |
    xargs -P "$JOBS" -L 1 sh -c 'bash "$1" "$2" "$3" "$5" "$6" >"$4/$5.$6.out" 2>&1; echo $? >"$4/$5.$6.rc"' \
      sh "$SELF" "$ORVI" "$ROOT" "$results"
  tried=0; survived=0; failed=""
  printf '%-8s' kind; printf ' %-11s' "${FORMS[@]}"; echo
  for k in "${KINDS[@]}"; do
    printf '%-8s' "$k"
    for f in "${FORMS[@]}"; do
      tried=$((tried + 1))
      if [ "$(cat "$results/$k.$f.rc" 2>/dev/null)" = 0 ]; then
        survived=$((survived + 1)); printf ' %-11s' ok
      else
        printf ' %-11s' FAIL; failed="$failed $k.$f"
      fi
    done
    echo
  done
  echo "cases tried: $tried, survived: $survived"
  # Why each case failed first (the FAIL line comes before its log), then the log's end.
  for c in $failed; do
    echo "--- $c"
    grep -a '^FAIL' "$results/$c.out"
    tail -n 30 "$results/$c.out"
  done
  [ -z "$failed" ]
  exit
fi

KIND="$3"; FORM="$4"
[ -n "${program[$KIND]:-}" ] && ORVI="$(dirname "$ORVI")/${program[$KIND]}"
source "$(dirname "$0")/../e2e/lib.sh"
[ -x "$ORVI" ] || fail "$ORVI not built"

# garbage N: N deterministic pseudo-random bytes.
garbage() {
  head -c "$1" /dev/zero | openssl enc -aes-128-ctr -nosalt -K 0123456789abcdef0123456789abcdef \
    -iv 00000000000000000000000000000000 2>/dev/null
}

rel="${target[$KIND]}"
file="data/$rel"
stem="$(basename "${rel%.*}")"

start_xvfb
new_workdir with-data
cd "$WORK" || fail "no work directory"
# Every data file is read at start-up: where the script is not the file under test, the
# intro plays one second and ends by itself; two and a half where the picture is, for the
# title card (from 2 s on) to ask for it.
end=1000
[ "$KIND" = picture ] && end=2500
if [ "$KIND" != script ]; then
  sed -i -E "s/^(\\s*endtime\\s*=).*/\\1 $end/" data/script.txt
fi
# The photographs show late in the intro and take most of the loading time on a software
# renderer: the short runs go without them.
find data/graphics -name '*.jpg' -delete
size=$(stat -c %s "$file")
case "$FORM" in
  missing) rm -f "$file" ;;
  empty) : >"$file" ;;
  truncated) head -c $((size / 2)) "$file" >"$file.part" && mv "$file.part" "$file" ;;
  random) garbage "$size" >"$file" ;;
  directory) rm -f "$file" && mkdir "$file" && echo x >"$file/inside" ;;
  huge) garbage $((50 * 1024 * 1024)) >"$file" ;;
  otherformat)
    # Another format's bytes under this name: a picture where text was, text where
    # binary data was.
    if grep -qI . "$file"; then cp data/graphics/bacon.png "$file"; else cp data/fonts/scroller.fnt "$file"; fi ;;
  crlf_bom)
    { printf '\xef\xbb\xbf'; awk 'NR % 2 { printf "%s\r\n", $0; next } { print }' "$file"; } >"$file.x" &&
      mv "$file.x" "$file" ;;
  case)
    upper="$(dirname "$file")/$(basename "$file" | tr '[:lower:]' '[:upper:]')"
    mv "$file" "$upper" ;;
  *) fail "unknown form $FORM" ;;
esac
before="$(find data -printf '%p %s\n' | sort)"

# A script standing there but unreadable is a failure of the start, not something to play.
refused=""
case "$KIND.$FORM" in script.directory | script.huge | poetry.directory | poetry.huge) refused=1 ;; esac

start_app
if [ -n "$refused" ]; then
  press_box Error Return
  wait_app 60
  [ "$RC" = 1 ] || fail "$KIND $FORM: exit code $RC, not 1"
  grep -q "^.*Cannot read the script $file: it " log.txt || fail "$KIND $FORM: the log does not name $file"
  after="$(find data -printf '%p %s\n' | sort)"
  [ "$before" = "$after" ] || fail "$KIND $FORM: data/ changed"
  echo "ok $KIND $FORM"
  exit 0
elif [ -n "${program[$KIND]:-}" ]; then
  dialog="$(find_window 60 --name '^Sollemar$')"
  [ -n "$dialog" ] || fail "no dialog"
  timeout 10 xdotool windowfocus --sync "$dialog" key Return >/dev/null 2>&1 ||
    timeout 10 xdotool key --window "$dialog" Return >/dev/null 2>&1
  # A loaded machine may take minutes to load; the caption appears once the frames run.
  window="$(find_window 240 --name '^time = ')"
  # Open the first poem, then Escape back out to the end.
  for k in 1 Escape Escape Escape; do
    [ -n "$window" ] && kill -0 "$APP_PID" 2>/dev/null && tap "$window" "$k"
    sleep 0.5
  done
  # Escape until the program has ended (each tap is one press, however late it is read).
  for _ in $(seq 240); do
    kill -0 "$APP_PID" 2>/dev/null || break
    [ -n "$window" ] && tap "$window" Escape
    sleep 0.5
  done
  wait_app 60
else
  # The spline file is read at start-up when the spline preview is ticked in the dialog.
  if [ "$KIND" = spline ]; then
    GRAB="$(dirname "$ORVI")/grab_screen"
    [ -x "$GRAB" ] || fail "grab_screen not built next to orvi"
    tick_spline_preview "$GRAB"
  fi
  press '^Orvi Velunor$' Return
  wait_started 120
  # The run plays until its end, or is ended with Escape where the script is under test.
  if [ "$KIND" = script ]; then
    for _ in $(seq 200); do
      kill -0 "$APP_PID" 2>/dev/null || break
      grep -q "starting demo now!" log.txt && break
      sleep 0.1
    done
    sleep 1
    kill -0 "$APP_PID" 2>/dev/null && press '^time = ' Escape
  fi
  wait_app 120
fi
[ "$RC" = 0 ] || fail "$KIND $FORM: exit code $RC"
grep -q "starting demo now!\|FMOD init successful" log.txt || fail "$KIND $FORM: never played"
after="$(find data -printf '%p %s\n' | sort)"
[ "$before" = "$after" ] || fail "$KIND $FORM: data/ changed: $(diff <(echo "$before") <(echo "$after"))"
# Where the file cannot be used, one line names it.
# A poem or a song cut in half is a shorter one: the song plays what is left, and nothing
# tells the poem from one written so.
quiet=""
case "$KIND.$FORM" in poem.truncated | song.truncated) quiet=1 ;; esac
if [ "$FORM" != crlf_bom ] && [ "$FORM" != case ] && [ -z "$quiet" ]; then
  # Searched in a here-string: grep -q leaving a pipe early would fail the check by SIGPIPE.
  complaints="$(grep -aiE "(cannot|could not|fail|error|invalid|not |unknown|skip|missing|holds no|empty|no data)" log.txt || true)"
  grep -qiF "$stem" <<<"$complaints" || fail "$KIND $FORM: no log line names $stem"
fi
echo "ok $KIND $FORM"

#!/usr/bin/env bash
# Damaged scripts, as a demo maker meets them: a script that cannot be read ends the
# program with an error box naming it and a failure code; garbage and a lost "{" play,
# with every message in the log once, readable, and counted at the end.
ORVI="$1"; ROOT="$2"
source "$(dirname "$0")/lib.sh"

start_xvfb

# A script that exists but cannot be read: the box, exit code 1, nothing played.
for damage in directory huge; do
  new_workdir with-data
  rm "$WORK/data/script.txt"
  case "$damage" in
    directory) mkdir "$WORK/data/script.txt"; reason="is a directory" ;;
    huge) head -c 5242880 /dev/urandom >"$WORK/data/script.txt"
          reason="is 5242880 bytes, larger than any script (at most 4194304)" ;;
  esac
  start_app
  press_box Error Return
  wait_app 60; rc="$RC"
  [ "$rc" = 1 ] || fail "$damage script: exit code $rc"
  expect_in_order "initializing demo" "script file data/script.txt $reason" \
    "Cannot read the script data/script.txt: it $reason." "demo quitting.."
  expect_not_in_log "window created, starting up openGL"
  rm -rf "$WORK"
done

# Garbage below the limit: at most 50 parse errors listed, bytes quoted, the rest counted;
# the demo still comes up and Escape ends it.
new_workdir with-data
head -c 200000 /dev/urandom >"$WORK/data/script.txt"
start_app
press '^Orvi Velunor$' Return
wait_started
press '^time = ' Escape
wait_app 60; rc="$RC"
[ "$rc" = 0 ] || fail "garbage script: exit code $rc"
listed="$(grep -c '!! parse error' "$WORK/log.txt")"
[ "$listed" = 50 ] || fail "garbage script: $listed parse errors listed"
grep -qE '^script file data/script.txt: [0-9]+ more parse errors not listed$' <<<"$(log_messages)" ||
  fail "garbage script: no count of the errors not listed"
# Control bytes never reach the log as they are.
if LC_ALL=C grep -q $'[\x01-\x08\x0b\x0c\x0e-\x1f\x7f]' "$WORK/log.txt"; then
  fail "garbage script: control bytes in log.txt"
fi
rm -rf "$WORK"

# The shipped script with the "{" of namespace orvi deleted and a poem block added:
# each missing parameter is logged once, the poem block is refused by name, and the
# end of the run counts the repeats.
new_workdir with-data
script="$WORK/data/script.txt"
line="$(grep -n '^namespace orvi' "$script" | cut -d: -f1)"
sed -i "$((line + 1))d" "$script"
printf 'poem\n{\nfilename = a.txt\n}\n' >>"$script"
start_app
press '^Orvi Velunor$' Return
wait_started
id="$(demo_window)"
wait_caption_time "$id" 3000
press '^time = ' Escape
wait_app 60; rc="$RC"
[ "$rc" = 0 ] || fail "lost brace: exit code $rc"
grep -qE '^!! parse error on line\([0-9]+\) : poems are not supported in this prod type$' <<<"$(log_messages)" ||
  fail "lost brace: the poem block was not refused by name"
expect_not_in_log "!! parse error on line($(( $(wc -l <"$script") - 3 ))) : unknown block = poem"
missing="$(log_messages | grep -c "from params though it doesn't exist!$" || true)"
[ "$missing" -gt 0 ] || fail "lost brace: no missing parameter was logged"
repeated="$(log_messages | grep "from params though it doesn't exist!$" | sort | uniq -d)"
[ -z "$repeated" ] || fail "lost brace: logged more than once: $repeated"
grep -qE "^repeated [0-9]+ times: trying to get [a-zA-Z0-9]+ \".*\" from params though it doesn't exist! \(namespace orvi\)$" <<<"$(log_messages)" ||
  fail "lost brace: no count of the repeats at the end"
echo "ok"

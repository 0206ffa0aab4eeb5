#!/usr/bin/env bash
# farm-capture.sh: orvi-capture spread over a Slurm cluster. The span is cut into N
# segments on frame boundaries; a job array captures each segment as video only (each
# one starts with a key frame), and a last job, run when the array has ended, joins them
# without re-encoding (ffmpeg's concat demuxer, stream copy) and adds the span's music
# once as AAC. Frames are those of a one-machine capture, frame for frame: each
# segment's frame hashes are checked and joined. Run it again after a failure and only
# the missing segments are captured again. See --help and the README.
set -euo pipefail

me="farm-capture"
say() { echo "$me: $*" >&2; }
die() { say "$*"; exit 1; }
usage_error() { say "$* (see --help)"; exit 2; }

usage() {
  cat <<'EOF'
usage: farm-capture.sh --workdir DIR [options] [-- sbatch options...]
Captures the production of data/script.txt on a Slurm cluster: a job array of
--segments tasks, each running orvi-capture over its own span of frames, and a
last job that joins the segments into one MP4 (H.264 + AAC) with the music.

  --workdir DIR     a folder every node sees (segments, logs, the plan); required
  --segments N      how many segments, 1 to 1000 (default 4)
  --out FILE        output file (default capture.mp4), written by the join: it
                    must be on a folder the join's node sees
  --size WxH        frame size, even numbers (default 1920x1080)
  --fps N           frames per second, 1 to 240 (default 60)
  --samples N       multisampling: 0, 1, 2, 4, 8 or 16 (default 4)
  --from MS         first moment in milliseconds (default 0)
  --to MS           end in milliseconds, not included (default: the script's endtime)
  --encoder PROG    the ffmpeg program on the nodes (default ffmpeg)
  --frame-hashes FILE
                    also write the joined frame hashes there (they are always in
                    DIR/frames.md5): frame number and MD5 of the raw frame, a line
  --capture PROG    the orvi-capture program on the nodes (default: build/orvi-capture
                    of this repository)
  --root DIR        the folder holding data/ on the nodes (default: this repository)
  --wait            wait until the join has ended; exit with 0 only when it succeeded
  --help            this text
Everything after -- goes to every sbatch call (--partition=..., --time=...,
--account=..., --cpus-per-task=...). The nodes need orvi-capture's libraries,
ffmpeg, and a display or xvfb-run (Debian's xvfb package).
EOF
}

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

# ---- the plan: key=value lines in DIR/plan, read back without running them ----
plan_get() { # FILE KEY
  awk -v k="$2" 'index($0, k "=") == 1 { print substr($0, length(k) + 2); found = 1; exit } END { exit !found }' "$1"
}

load_plan() { # DIR
  local f="$1/plan" k v
  [ -f "$f" ] || die "no plan in $1 (was it made by farm-capture.sh?)"
  for k in root capture encoder size width height fps samples first end segments song out hashes; do
    v="$(plan_get "$f" "$k")" || die "the plan in $1 has no $k"
    printf -v "p_$k" '%s' "$v"
  done
}

# Frames a..b-1 of segment K (1-based) out of N over frames first..end-1.
seg_first() { echo $(( p_first + ($1 - 1) * (p_end - p_first) / p_segments )); }
seg_end() { echo $(( p_first + $1 * (p_end - p_first) / p_segments )); }
# The moment frame n shows; --from/--to at these moments select exactly frames a..b-1.
frame_ms() { echo $(( $1 * 1000 / p_fps )); }
# Seconds as orvi-capture gives them to the encoder, to the microsecond.
seconds_text() { local us=$(( ($1 * 1000000 + p_fps / 2) / p_fps )); printf '%d.%06d' $(( us / 1000000 )) $(( us % 1000000 )); }

# Seconds since an $EPOCHREALTIME reading, to the millisecond.
elapsed() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }'; }

# A segment is done when its video and a hash file with exactly its frames are there.
segment_problem() { # DIR K -> prints what is wrong, nothing when the segment is done
  local dir="$1" k="$2" a b
  a="$(seg_first "$k")"; b="$(seg_end "$k")"
  if [ ! -s "$dir/seg-$k.mp4" ]; then echo "no seg-$k.mp4"; return; fi
  if [ ! -f "$dir/seg-$k.md5" ]; then echo "no seg-$k.md5"; return; fi
  awk -v a="$a" -v b="$b" 'NF != 2 || $1 != a + NR - 1 || length($2) != 32 { bad = 1; exit }
                           END { exit bad || NR != b - a }' "$dir/seg-$k.md5" \
    || echo "seg-$k.md5 does not hold frames $a to $((b - 1))"
}

# ---- a task of the array: one segment ----
run_task() { # DIR
  local dir="$1" k="${SLURM_ARRAY_TASK_ID:-}"
  load_plan "$dir"
  [[ "$k" =~ ^[0-9]+$ ]] && [ "$k" -ge 1 ] && [ "$k" -le "$p_segments" ] || die "no segment number (SLURM_ARRAY_TASK_ID=$k)"
  local a b
  a="$(seg_first "$k")"; b="$(seg_end "$k")"
  say "segment $k of $p_segments: frames $a to $((b - 1)) on $(hostname)"
  # Its own folder: orvi-capture reads data/ and writes log.txt in the folder it runs in.
  mkdir -p "$dir/task-$k"
  ln -sfn "$p_root/data" "$dir/task-$k/data"
  cd "$dir/task-$k"
  local cmd=("$p_capture" --out "$dir/seg-$k.mp4" --frame-hashes "$dir/seg-$k.md5" --video-only
             --size "$p_size" --fps "$p_fps" --samples "$p_samples"
             --from "$(frame_ms "$a")" --to "$(frame_ms "$b")" --encoder "$p_encoder")
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    command -v xvfb-run >/dev/null || die "segment $k: no display and no xvfb-run on $(hostname) (Debian package xvfb)"
    local w=$(( p_width > 1280 ? p_width : 1280 )) h=$(( p_height > 1024 ? p_height : 1024 ))
    cmd=(xvfb-run -a -s "-screen 0 ${w}x${h}x24" "${cmd[@]}")
  fi
  local began="$EPOCHREALTIME"
  "${cmd[@]}" || { local rc=$?; say "segment $k: orvi-capture failed (exit $rc)"; exit "$rc"; }
  say "segment $k took $(elapsed "$began") s"
}

# ---- the last job: check the segments, join them, add the music ----
run_join() { # DIR
  local dir="$1" k problem failed=0 began="$EPOCHREALTIME" last
  load_plan "$dir"
  for k in $(seq "$p_segments"); do
    problem="$(segment_problem "$dir" "$k")"
    if [ -n "$problem" ]; then
      say "segment $k of $p_segments (frames $(seg_first "$k") to $(( $(seg_end "$k") - 1 ))) failed: $problem; see $dir/seg-$k.log"
      failed=1
    fi
  done
  [ "$failed" = 0 ] || die "nothing joined; run farm-capture.sh again with the same options to redo the failed segments"

  # Each segment must hold exactly its frames as video packets too.
  local packets want
  for k in $(seq "$p_segments"); do
    want=$(( $(seg_end "$k") - $(seg_first "$k") ))
    packets="$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
                -of csv=p=0 "$dir/seg-$k.mp4" 2>/dev/null || true)"
    [ "$packets" = "$want" ] || die "segment $k of $p_segments failed: seg-$k.mp4 holds ${packets:-no} frames, not $want; delete it and run farm-capture.sh again"
  done

  # How long the join waited for the scheduler after the last segment was written.
  last="$(for k in $(seq "$p_segments"); do stat -c %.3Y "$dir/seg-$k.mp4"; done | sort -n | tail -n 1)"
  say "join started $(awk -v a="$last" -v b="$began" 'BEGIN { printf "%.3f", b - a }') s after the last segment was written"
  : >"$dir/segments.txt"
  for k in $(seq "$p_segments"); do echo "file 'seg-$k.mp4'" >>"$dir/segments.txt"; done
  local partial count=$(( p_end - p_first ))
  partial="$(dirname "$p_out")/.$(basename "$p_out").partial"
  rm -f "$partial"
  local args=("$p_encoder" -hide_banner -nostdin -loglevel error -y -f concat -safe 0 -i "$dir/segments.txt")
  if [ -n "$p_song" ] && [ -f "$p_song" ]; then
    args+=(-ss "$(seconds_text "$p_first")" -t "$(seconds_text "$count")" -i "$p_song" -map 0:v:0 -map 1:a:0
           -c:v copy -c:a aac -b:a 192k)
  else
    say "no music file ${p_song:-named by the script}, the video will be silent"
    args+=(-map 0:v:0 -c:v copy)
  fi
  args+=(-movflags +faststart -f mp4 "$partial")
  if ! "${args[@]}"; then
    rm -f "$partial"
    die "the join failed (ffmpeg); nothing written to $p_out"
  fi
  for k in $(seq "$p_segments"); do cat "$dir/seg-$k.md5"; done >"$dir/.frames.md5.partial"
  mv -f "$dir/.frames.md5.partial" "$dir/frames.md5"
  if [ -n "$p_hashes" ]; then
    local hashes_partial
    hashes_partial="$(dirname "$p_hashes")/.$(basename "$p_hashes").partial"
    cp "$dir/frames.md5" "$hashes_partial" && mv -f "$hashes_partial" "$p_hashes"
  fi
  mv -f "$partial" "$p_out"
  say "wrote $p_out: $count frames from $p_segments segments"
  say "the join took $(elapsed "$began") s"
}

case "${1:-}" in
  --task) run_task "$2"; exit ;;
  --join) run_join "$2"; exit ;;
esac

# ---- submitting ----
out="capture.mp4" size="1920x1080" fps=60 samples=4 from=0 to="" encoder="ffmpeg" hashes=""
segments=4 workdir="" capture="" root="" wait=0
sbatch_args=()
while [ $# -gt 0 ]; do
  opt="$1" val=""
  if [ "$opt" = "--" ]; then shift; sbatch_args=("$@"); break; fi
  case "$opt" in
    --help) usage; exit 0 ;;
    --wait) wait=1; shift; continue ;;
    --*=*) val="${opt#*=}"; opt="${opt%%=*}"; shift ;;
    --out|--size|--fps|--samples|--from|--to|--encoder|--frame-hashes|--segments|--workdir|--capture|--root)
      [ $# -ge 2 ] || usage_error "$opt needs a value"
      val="$2"; shift 2 ;;
    *) usage_error "unknown option $opt" ;;
  esac
  case "$opt" in
    --out) out="$val" ;; --size) size="$val" ;; --fps) fps="$val" ;; --samples) samples="$val" ;;
    --from) from="$val" ;; --to) to="$val" ;; --encoder) encoder="$val" ;; --frame-hashes) hashes="$val" ;;
    --segments) segments="$val" ;; --workdir) workdir="$val" ;; --capture) capture="$val" ;; --root) root="$val" ;;
    *) usage_error "unknown option $opt" ;;
  esac
done

whole() { [[ "$2" =~ ^[0-9]+$ ]] && [ "${#2}" -le 10 ] && [ "$2" -ge "$3" ] && [ "$2" -le "$4" ] \
          || usage_error "$1: \"$2\" is not a whole number from $3 to $4"; }
[ -n "$workdir" ] || usage_error "--workdir is required (a folder every node sees)"
whole --segments "$segments" 1 1000
whole --fps "$fps" 1 240
whole --samples "$samples" 0 16
whole --from "$from" 0 2147483647
[[ "$size" =~ ^([0-9]+)[xX]([0-9]+)$ ]] || usage_error "--size: \"$size\" is not WIDTHxHEIGHT"
width="${BASH_REMATCH[1]}" height="${BASH_REMATCH[2]}"
root="$(cd "${root:-$here/..}" && pwd)" || usage_error "--root: no folder ${root}"
[ -f "$root/data/script.txt" ] || usage_error "--root: no data/script.txt in $root"
capture="${capture:-$root/build/orvi-capture}"
case "$capture" in /*) ;; */*) capture="$(cd "$(dirname "$capture")" && pwd)/$(basename "$capture")" ;; esac
command -v sbatch >/dev/null || die "no sbatch: run this on a Slurm submit host (Debian package slurm-client)"

# The script's democonfig block gives the default end and the song, as orvi-capture reads them.
democonfig() {
  awk -v k="$1" '$1 == "democonfig" { inblock = 1; next }
                 inblock && $1 == "}" { inblock = 0 }
                 inblock && $1 == k && $2 == "=" { v = $3 }
                 END { if (v != "") print v }' "$root/data/script.txt"
}
if [ -z "$to" ]; then
  to="$(democonfig endtime)"
  [ -n "$to" ] || usage_error "data/script.txt names no endtime: give --to"
fi
whole --to "$to" 1 2147483647
[ "$to" -gt "$from" ] || usage_error "--to ($to) must be later than --from ($from)"
song_name="$(democonfig song)"
song=""
[ -n "$song_name" ] && song="$root/data/audio/$song_name"

# Frames first..end-1 are those whose moment n * 1000 / fps lies in [from, to).
first=$(( (from * fps + 999) / 1000 ))
end=$(( (to * fps + 999) / 1000 ))
[ "$end" -gt "$first" ] || usage_error "no frame lies between --from and --to at this frame rate"
[ "$segments" -le $(( end - first )) ] || usage_error "--segments: $segments segments for $(( end - first )) frames"

mkdir -p "$workdir"
workdir="$(cd "$workdir" && pwd)"
case "$out" in /*) ;; *) out="$PWD/$out" ;; esac
case "$hashes" in ""|/*) ;; *) hashes="$PWD/$hashes" ;; esac
[ -d "$(dirname "$out")" ] || usage_error "--out: no folder $(dirname "$out")"
for path in "$workdir" "$out" "$hashes" "$root" "$capture"; do
  case "$path" in *$'\n'*) usage_error "paths with line breaks are not supported: $path" ;; esac
done

new_plan="$(printf '%s\n' "root=$root" "capture=$capture" "encoder=$encoder" "size=${width}x$height" \
  "width=$width" "height=$height" "fps=$fps" "samples=$samples" "first=$first" "end=$end" \
  "segments=$segments" "song=$song" "out=$out" "hashes=$hashes")"
# What the segments' frames depend on; a rerun must not mix segments of two captures.
frames_key() { grep -E '^(size|fps|samples|first|end|segments)=' ; }
if [ -f "$workdir/plan" ]; then
  if [ "$(frames_key <"$workdir/plan")" != "$(printf '%s\n' "$new_plan" | frames_key)" ]; then
    die "$workdir holds segments of another capture (size, rate, span or segments differ); empty it or give another --workdir"
  fi
fi
printf '%s\n' "$new_plan" >"$workdir/plan"
cp "${BASH_SOURCE[0]}" "$workdir/farm-capture.sh"
for kind in task join; do
  printf '#!/bin/bash\nexec bash %q --%s %q\n' "$workdir/farm-capture.sh" "$kind" "$workdir" >"$workdir/$kind.sbatch"
done

load_plan "$workdir"
# Jobs of an earlier run on this folder must end first: their segments would be captured twice.
busy="$(squeue -h -o '%i|%k' 2>/dev/null | awk -F'|' -v d="farm-capture:$workdir" '$2 == d { print $1 }' | tr '\n' ' ')"
[ -z "$busy" ] || die "jobs of an earlier run on $workdir are still queued or running: ${busy% }; wait for them or scancel them"
missing=()
for k in $(seq "$segments"); do
  [ -z "$(segment_problem "$workdir" "$k")" ] || missing+=("$k")
done

dependency=()
if [ ${#missing[@]} -gt 0 ]; then
  list="$(IFS=,; echo "${missing[*]}")"
  array_job="$(sbatch --parsable --job-name=orvi-segment --comment="farm-capture:$workdir" --array="$list" \
               --output="$workdir/seg-%a.log" \
               "${sbatch_args[@]}" "$workdir/task.sbatch")" || die "sbatch refused the segments' job array"
  array_job="${array_job%%;*}"
  # afterany: the join runs when every task has ended, also after a failure, so that it
  # can name the segment that failed instead of waiting forever.
  dependency=(--dependency="afterany:$array_job")
  say "capturing segments ${list} of $segments: job array $array_job"
else
  say "all $segments segments are there; joining them again"
fi
join_job="$(sbatch --parsable --job-name=orvi-join --comment="farm-capture:$workdir" --output="$workdir/join.log" \
            "${dependency[@]}" \
            "${sbatch_args[@]}" "$workdir/join.sbatch")" || die "sbatch refused the join"
join_job="${join_job%%;*}"
say "join: job $join_job, writes $out"
echo "$join_job" >"$workdir/join.job"

[ "$wait" = 1 ] || exit 0
# Waits for the join's state (its dependency may keep it pending some seconds after
# the array has ended).
state=""
while :; do
  state="$(scontrol show job -o "$join_job" 2>/dev/null | sed -n 's/.*JobState=\([A-Z_]*\).*/\1/p')"
  case "$state" in
    PENDING|RUNNING|CONFIGURING|COMPLETING|SUSPENDED|REQUEUED|RESIZING|"") ;;
    *) break ;;
  esac
  # A finished job may already be purged from the controller: its log tells.
  if [ -z "$state" ] && grep -qE "^$me: (wrote|nothing joined|the join failed|segment .* failed)" "$workdir/join.log" 2>/dev/null; then
    grep -q "^$me: wrote " "$workdir/join.log" && state=COMPLETED || state=FAILED
    break
  fi
  sleep 1
done
if [ "$state" = COMPLETED ]; then
  grep "^$me: wrote " "$workdir/join.log" >&2 || true
  exit 0
fi
grep "^$me: " "$workdir/join.log" >&2 || true
die "the join ended $state (log: $workdir/join.log)"

#!/usr/bin/env bash
# make_packages.sh REPO_ROOT WORK_DIR: the archives the release tests run, made once: a
# production made with scripts/new-production.sh (partypulse: post-processing, its own
# music), a folder of data alone made with new-production.sh --data-only (partyrings:
# shipped with the engine's player), orvi and poemdisk, each through scripts/package.sh
# (built in the Debian 11 root against the installed engine, packed by its orvi-package),
# the two new ones with their fallback videos. Unpacked into WORK_DIR/media/NAME-party/,
# owned by root and read-only to everyone else. The data-only archive holds the launcher,
# the player as partyrings.bin, the folder's data/ as it was written, lib/, a README
# titled by the folder's name with its keys, and its checksum. Each video is checked with
# ffprobe: 1920x1080 at 60 fps,
# H.264 with AAC sound, as long as the production's script says (endtime). A floor below
# what the program needs fails the packer, naming the program. Sizes and
# times go to WORK_DIR/sizes.txt for the record.
# Needs root (the build root's chroot); exits 77 (skipped) without it.
set -euo pipefail
ROOT="$(realpath -- "$1")"; WORKDIR="$(realpath -m -- "$2")"
if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root for chroot and mounts"; exit 77; fi
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -rf --one-file-system "$WORKDIR/media" "$WORKDIR/dist" "$WORKDIR/partypulse" "$WORKDIR/partyrings"
mkdir -p "$WORKDIR/media" "$WORKDIR/dist"
: >"$WORKDIR/sizes.txt"
"$ROOT/scripts/new-production.sh" partypulse "$WORKDIR/partypulse" >/dev/null || fail "new-production.sh failed"
"$ROOT/scripts/new-production.sh" --data-only partyrings "$WORKDIR/partyrings" >/dev/null ||
  fail "new-production.sh --data-only failed"
touch "$WORKDIR/partyrings.written"
for production in partypulse partyrings; do
  start=$SECONDS
  ORVI_RELEASE_BUILD="$WORKDIR/release-build" ORVI_DIST="$WORKDIR/dist" \
    "$ROOT/scripts/package.sh" --version party --video --dir "$WORKDIR/$production" || fail "package.sh --video $production failed"
  echo "$production with video: $((SECONDS - start)) s" >>"$WORKDIR/sizes.txt"
done
# Packing reads the data-only folder and writes nothing into it.
[ -z "$(find "$WORKDIR/partyrings" -newer "$WORKDIR/partyrings.written")" ] ||
  fail "packing wrote into the data-only folder: $(find "$WORKDIR/partyrings" -newer "$WORKDIR/partyrings.written")"
for production in orvi poemdisk; do
  start=$SECONDS
  ORVI_RELEASE_BUILD="$WORKDIR/release-build" ORVI_DIST="$WORKDIR/dist" "$ROOT/scripts/package.sh" --version party "$production" ||
    fail "package.sh $production failed"
  echo "$production: $((SECONDS - start)) s" >>"$WORKDIR/sizes.txt"
done
# The floor is enforced: with a floor below what the program needs, the packer fails and
# names the file (and writes no archive).
set +e
out="$(ORVI_GLIBC_FLOOR=2.17 ORVI_RELEASE_BUILD="$WORKDIR/release-build" ORVI_DIST="$WORKDIR/dist-low" \
  "$ROOT/scripts/package.sh" --version low orvi 2>&1)"
rc=$?
set -e
[ "$rc" != 0 ] || fail "package.sh passed a floor of glibc 2.17"
grep -qE "^orvi-package: above the floor: orvi\.bin needs GLIBC_2\.[0-9]+ \(the floor is 2\.17\)$" <<<"$out" ||
  fail "the packer did not name orvi.bin above the floor: $(tail -n 5 <<<"$out")"
[ ! -e "$WORKDIR/dist-low/orvi-low-linux-x86_64.tar.gz" ] || fail "an archive was written above the floor"
rm -rf "$WORKDIR/dist-low"
for production in partypulse partyrings orvi poemdisk; do
  archive="$WORKDIR/dist/$production-party-linux-x86_64.tar.gz"
  [ -f "$archive" ] || fail "no $archive"
  (cd "$WORKDIR/dist" && sha256sum -c --quiet "${archive##*/}.sha256") || fail "the $production checksum does not match"
  tar -C "$WORKDIR/media" -xzf "$archive" || fail "cannot unpack $archive"
  [ -x "$WORKDIR/media/$production-party/$production" ] && [ -x "$WORKDIR/media/$production-party/$production.bin" ] ||
    fail "the $production archive has no launcher and program"
  echo "$production archive: $(stat -c %s "$archive") bytes" >>"$WORKDIR/sizes.txt"
done
chmod -R a+rX,go-w "$WORKDIR/media"

# The data-only archive: the player under the folder's name beside the folder's data as
# written (the packer turns developer mode off), nothing of a build.
rings="$WORKDIR/media/partyrings-party"
(cd "$WORKDIR/partyrings/data" && find . -type f ! -name script.txt -print0) | while IFS= read -r -d '' file; do
  cmp -s "$WORKDIR/partyrings/data/$file" "$rings/data/$file" || fail "the archive's data/${file#./} is not the folder's"
done
grep -qx $'\tdevelopermode = false' "$rings/data/script.txt" || fail "the data-only archive's script keeps developer mode"
grep -q "shaderscene rings" "$rings/data/script.txt" || fail "the data-only archive's script is not the folder's"
[ -f "$rings/lib/system-libraries.txt" ] || fail "the data-only archive has no lib/system-libraries.txt"
head -n 1 "$rings/README.txt" | grep -qx "partyrings (partyrings-party) for Linux x86-64" ||
  fail "the data-only README's title: $(head -n 1 "$rings/README.txt")"
grep -qxF "    Escape or Alt+F4: end it at once (it ends by itself after 16 seconds)" "$rings/README.txt" ||
  fail "the data-only README does not give its keys: $(sed -n '/^KEYS/,/^$/p' "$rings/README.txt")"
[ -z "$(find "$rings" -name 'CMake*' -o -name '*.o' -o -name log.txt)" ] || fail "the data-only archive holds build files"

# The fallback videos: the whole production at 1080p60 with sound.
for production in partypulse partyrings; do
  video="$WORKDIR/dist/$production-party-1080p60.mp4"
  [ -s "$video" ] || fail "no fallback video $video"
  probe() { ffprobe -v error -select_streams "$1" -show_entries "$2" -of default=nw=1:nk=1 "$video"; }
  [ "$(probe v:0 stream=width)x$(probe v:0 stream=height)" = 1920x1080 ] || fail "the $production video is not 1920x1080"
  [ "$(probe v:0 stream=r_frame_rate)" = 60/1 ] || fail "the $production video is not 60 fps: $(probe v:0 stream=r_frame_rate)"
  [ "$(probe v:0 stream=codec_name)" = h264 ] || fail "the $production video is not H.264"
  [ "$(probe a:0 stream=codec_name)" = aac ] || fail "the $production video has no AAC sound"
  endtime="$(awk '/^[ \t]*endtime[ \t]*=/ {gsub(/[^0-9]/, "", $0); print; exit}' "$WORKDIR/$production/data/script.txt")"
  duration="$(ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 "$video")"
  frames="$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of default=nw=1:nk=1 "$video")"
  awk -v d="$duration" -v e="$endtime" 'BEGIN {exit !(d * 1000 >= e - 100 && d * 1000 <= e + 200)}' ||
    fail "the $production video lasts $duration s, the production ${endtime} ms"
  [ "$frames" -ge $(( endtime * 60 / 1000 - 2 )) ] || fail "the $production video has $frames frames for ${endtime} ms at 60 fps"
  # Its sound is not silence: the loudest sample of the decoded track.
  peak="$(ffmpeg -v error -i "$video" -map 0:a:0 -f s16le -ac 1 -ar 8000 - | od -An -v -td2 -w2 |
    awk '{v = $1 < 0 ? -$1 : $1; if (v > m) m = v} END {print m + 0}')"
  [ "$peak" -gt 1000 ] || fail "the $production video's sound is silent (peak $peak)"
  echo "$production video: $(stat -c %s "$video") bytes, $duration s, $frames frames, sound peak $peak" >>"$WORKDIR/sizes.txt"
done
cat "$WORKDIR/sizes.txt"
echo ok

#!/bin/sh
# The Windows build's FFmpeg, libvpx, opus and SDL2 under Wine: the probe
# program opens one movie of each container and codec pair that the build
# decodes, made here with the host's ffmpeg, then encodes a VP8 and an Opus
# frame and draws an SDL texture (movie_libraries_probe.cpp). FFmpeg must
# report the configure line that the licence notice quotes.
#
#   movie-libraries.sh <wine-test.sh> <state file> <probe.exe> <work dir> <configure line>
set -e
[ $# -eq 5 ] || { echo "usage: $0 <wine-test.sh> <state file> <probe.exe> <work dir> <configure line>" >&2; exit 2; }
wine_test=$1
state=$2
probe=$3
work=$4
configure_line=$5
rm -rf "$work"
mkdir -p "$work"

# <file> <ffmpeg's output options>: a second of a small test picture and a
# tone; the audio-only containers get the tone alone.
movies="
avi-mpeg4-pcm.avi     -c:v mpeg4 -c:a pcm_s16le
mkv-ffv1-flac.mkv     -c:v ffv1 -c:a flac
mkv-vp9-mp3.mkv       -c:v libvpx-vp9 -deadline realtime -c:a libmp3lame
mp4-h264-aac.mp4      -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac
mpg-mpeg4-mp2.mpg     -c:v mpeg4 -c:a mp2 -f mpeg
ts-h264-mp3.ts        -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a libmp3lame
webm-vp8-opus.webm    -c:v libvpx -deadline realtime -c:a libopus
ogg-vorbis.ogg        -vn -c:a libvorbis
wav-pcm.wav           -vn -c:a pcm_s16le
"
echo "$movies" | while read -r file options; do
  [ -n "$file" ] || continue
  # shellcheck disable=SC2086  # the options are words
  ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=64x48:rate=25 -f lavfi -i sine=frequency=440:sample_rate=48000 \
    -t 1 $options -y "$work/$file" || { echo "FAIL: the host's ffmpeg did not make $file"; exit 1; }
done
files=""
for file in $(echo "$movies" | awk 'NF { print $1 }'); do files="$files $work/$file"; done

status=0
# shellcheck disable=SC2086  # the paths hold no spaces
sh "$wine_test" run "$state" "$probe" $files > "$work/probe.out" 2>&1 || status=$?
cat "$work/probe.out"
[ $status -eq 0 ] || { echo "FAIL: the probe ended with status $status"; exit 1; }
grep -qx "probe: ok" "$work/probe.out" || { echo "FAIL: the probe did not say ok"; exit 1; }
reported=$(sed -n 's/^ffmpeg configuration: //p' "$work/probe.out")
if [ "$reported" != "$configure_line" ]; then
  echo "FAIL: FFmpeg reports the configure line"
  echo "  $reported"
  echo "not the one the licence notice quotes:"
  echo "  $configure_line"
  exit 1
fi
# Each movie gave its picture and its sound, none of them skipped.
echo "$movies" | while read -r file options; do
  [ -n "$file" ] || continue
  line=$(grep -F "$work/$file: " "$work/probe.out") || { echo "FAIL: no line for $file"; exit 1; }
  case "$options" in -vn*) ;; *)
    echo "$line" | grep -q " 64x48 to RGBA" || { echo "FAIL: $file: no picture"; exit 1; } ;;
  esac
  echo "$line" | grep -q " samples to s16" || { echo "FAIL: $file: no sound"; exit 1; }
done

#!/bin/sh
# zamopreview.exe as it ships, under Wine, against the host's zamopreview on
# the same movies: every frame of the lossless output, in 16 and 32 bits,
# the same bytes, and on one core (taskset -c 0) as on all. The movies are
# made here by the ffmpeg command. Then a
# movie whose sound the Windows build has no decoder for (AC-3): made
# without it, with one warning, status 1.
#
#   zamopreview-frames.sh <wine-test.sh> <state file> <zamopreview.exe> <host zamopreview> <font> <work dir>
set -e
[ $# -eq 6 ] || { echo "usage: $0 <wine-test.sh> <state file> <zamopreview.exe> <host zamopreview> <font> <work dir>" >&2; exit 2; }
wine_test=$1
state=$2
exe=$3
host=$4
font=$5
work=$6
rm -rf "$work"
mkdir -p "$work"
printf '{2}{20}Where?\n{21}{40}By the river.\n' > "$work/dialogue.sub"
# name, video encoder, rate, audio encoder: one row per container and codec the preview reads.
movies="ffv1-15fps.mkv:ffv1:15:pcm_s16le mpeg4-23.976fps.mp4:mpeg4:24000/1001:aac
h264-15fps.avi:libx264:15:pcm_s16le h264-23.976fps.avi:libx264:24000/1001:pcm_s16le
vp8-15fps.webm:libvpx:15:libvorbis vp8-23.976fps.webm:libvpx:24000/1001:libvorbis"
raw() { ffmpeg -hide_banner -nostdin -loglevel error -y -i "$1" -map 0:v -f rawvideo -pix_fmt bgr0 "$2"; }
status=0
for row in $movies; do
  name=${row%%:*}
  rest=${row#*:}
  codec=${rest%%:*}
  rest=${rest#*:}
  rate=${rest%%:*}
  audio=${rest#*:}
  movie="$work/$name"
  ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i "testsrc2=size=160x120:rate=$rate" \
    -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=2" -frames:v 24 -c:v "$codec" -g 12 \
    -pix_fmt yuv420p -c:a "$audio" -ac 1 -threads 1 -fflags +bitexact -flags +bitexact "$movie"
  for bits in 16 32; do
    "$host" --font "$font" --bits $bits "$movie" "$work/dialogue.sub" -o "$work/host.mkv"
    rm -f "$work/windows.mkv"
    run_status=0
    sh "$wine_test" run "$state" "$exe" --font "$font" --bits $bits "$movie" "$work/dialogue.sub" \
      -o "$work/windows.mkv" || run_status=$?
    if [ $run_status -ne 0 ]; then
      echo "$name, $bits bits: zamopreview.exe ended with status $run_status, not 0"
      status=1
      continue
    fi
    raw "$work/host.mkv" "$work/host.bgr0"
    raw "$work/windows.mkv" "$work/windows.bgr0"
    if ! cmp "$work/host.bgr0" "$work/windows.bgr0"; then
      echo "$name, $bits bits: zamopreview.exe's frames are not the host's"
      status=1
    fi
  done
done

# The decoder, the conversions and FFV1 take a thread a processor, and the
# movie is encoded on a thread of its own: on one core, the same frames.
movie="$work/mpeg4-23.976fps.mp4"
"$host" --font "$font" "$movie" "$work/dialogue.sub" -o "$work/host.mkv"
rm -f "$work/one-core.mkv"
run_status=0
taskset -c 0 sh "$wine_test" run "$state" "$exe" --font "$font" "$movie" "$work/dialogue.sub" \
  -o "$work/one-core.mkv" || run_status=$?
raw "$work/host.mkv" "$work/host.bgr0"
if [ $run_status -ne 0 ]; then
  echo "one core: zamopreview.exe ended with status $run_status, not 0"
  status=1
elif ! raw "$work/one-core.mkv" "$work/one-core.bgr0" || ! cmp "$work/host.bgr0" "$work/one-core.bgr0"; then
  echo "one core: zamopreview.exe's frames are not the host's"
  status=1
fi

movie="$work/mpeg4-ac3.mkv"
ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i "testsrc2=size=160x120:rate=15" \
  -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=2" -frames:v 24 -c:v mpeg4 -c:a ac3 \
  -threads 1 -fflags +bitexact -flags +bitexact "$movie"
run_status=0
sh "$wine_test" run "$state" "$exe" --font "$font" "$movie" "$work/dialogue.sub" -o "$work/silent.mkv" \
  > "$work/silent.err" 2>&1 || run_status=$?
warning="$movie: warning: its audio (ac3) can't be decoded; the preview is made without sound"
if [ $run_status -ne 1 ] || ! grep -qxF "$warning" "$work/silent.err"; then
  echo "AC-3 sound: status $run_status, not 1 with the line \"$warning\"; it said:"
  cat "$work/silent.err"
  status=1
elif [ "$(ffprobe -v error -show_entries stream=codec_type -of csv=p=0 "$work/silent.mkv" | tr '\n' ' ')" != "video " ]; then
  echo "AC-3 sound: the preview holds more than its video"
  status=1
fi
exit $status

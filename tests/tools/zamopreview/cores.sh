#!/bin/sh
# zamopreview's outputs are the same bytes on one core as on every core the
# machine has: its decoder, its conversions and FFV1 take a thread per
# processor, the movie is encoded on a thread of its own, and the lossy
# encoders code on a fixed number of threads. Each output kind, and the
# 16-bit buffer, made under taskset -c 0 and without it.
#
#   cores.sh <zamopreview> <font> <work dir>
set -e
[ $# -eq 3 ] || { echo "usage: $0 <zamopreview> <font> <work dir>" >&2; exit 2; }
zamopreview=$1
font=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
printf '{3}{9}Where were you last night?\n{10}{12}Out, by the river.\n' > "$work/dialogue.sub"
movie="$work/movie.mp4"
# Large enough for each processor to take slices of every step.
ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i "testsrc2=size=320x240:rate=25" \
  -f lavfi -i "sine=frequency=440:sample_rate=44100:duration=0.5" -frames:v 12 -c:v mpeg4 -g 6 \
  -c:a aac -ac 2 -threads 1 "$movie"
status=0
for run in "32 mkv" "16 mkv" "32 webm" "32 mp4"; do
  bits=${run% *}
  kind=${run#* }
  # Status 1: the cues' warnings (too short to read), the output made whole.
  taskset -c 0 "$zamopreview" --font "$font" --bits "$bits" "$movie" "$work/dialogue.sub" -o "$work/one.$kind" \
    2>/dev/null || [ $? -eq 1 ]
  "$zamopreview" --font "$font" --bits "$bits" "$movie" "$work/dialogue.sub" -o "$work/all.$kind" 2>/dev/null ||
    [ $? -eq 1 ]
  if ! cmp "$work/one.$kind" "$work/all.$kind"; then
    echo ".$kind, $bits bits: the output on one core is not the output on $(nproc) cores"
    status=1
  fi
done
exit $status

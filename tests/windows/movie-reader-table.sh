#!/bin/sh
# The movie reader of zamopreview.exe as it ships, under Wine, against the
# host's zamopreview (whose reader the host's table test holds to exact
# values) on the same damaged and probed movies: `--info` says the same of
# each, or refuses it in the same words. The movies are made here by the
# ffmpeg command and damaged here, as the host's table damages them.
#
# Then the reader through each of the Windows build's FFmpegs, the reader's
# (as subconv.exe and zamocheck.exe link it) and the full one (as
# zamopreview.exe does): movie_facts_probe.cpp, linked with each, must say
# the same of every one of those movies, of a few more probed ones and of
# every test movie made beforehand; each must report its own FFmpeg's
# configure line, and the reader's FFmpeg no encoder and exactly the
# decoders given (in byte order, a space between).
#
#   movie-reader-table.sh <wine-test.sh> <state file> <zamopreview.exe> <host zamopreview> <work dir>
#                         <reader probe.exe> <full probe.exe> <reader configure line> <full configure line>
#                         <folder of test movies> <the reader's decoders>
set -e
usage="usage: $0 <wine-test.sh> <state file> <zamopreview.exe> <host zamopreview> <work dir> <reader probe.exe>"
usage="$usage <full probe.exe> <reader configure line> <full configure line> <folder of test movies>"
usage="$usage <the reader's decoders>"
[ $# -eq 11 ] || { echo "$usage" >&2; exit 2; }
wine_test=$1
state=$2
exe=$3
host=$4
work=$5
reader_probe=$6
full_probe=$7
reader_line=$8
full_line=$9
shift 9
test_movies=$1
reader_decoders=$2
rm -rf "$work"
mkdir -p "$work"

# make <file> <ffmpeg's output options>: 50 frames of a test picture at 25
# fps (the options may set another rate or times), with their sound where
# the options name an audio encoder.
make() {
  file=$1
  shift
  # shellcheck disable=SC2068  # the options are words
  ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i testsrc2=size=160x120:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=22050:duration=10 -frames:v 50 -g 12 -pix_fmt yuv420p -ac 1 \
    -shortest -threads 1 -fflags +bitexact -flags +bitexact $@ "$work/$file" ||
    { echo "FAIL: the host's ffmpeg did not make $file"; exit 1; }
}
make half-truncated.avi -c:v mpeg4 -c:a pcm_s16le
make count-times-million.avi -c:v mpeg4 -c:a pcm_s16le
make size-65535.avi -c:v mpeg4 -an
make header-alone.mkv -c:v ffv1 -c:a pcm_s16le
make program-stream.mpg -c:v mpeg4 -c:a mp2 -f mpeg
make transport-stream.ts -c:v mpeg4 -c:a mp2 -f mpegts
make raw-mpeg4-15fps.m4v -c:v mpeg4 -an -r 15 -f m4v
make two-rates.mkv -c:v ffv1 -an -vf "setpts='if(lt(N,25),N/25,1+(N-25)/5)/TB'" -fps_mode vfr
make zero-tail.mkv -c:v ffv1 -c:a pcm_s16le
make zero-tail.ts -c:v mpeg4 -c:a mp2 -f mpegts
make one-frame-damaged.avi -c:v mpeg4 -c:a pcm_s16le
# Probed streams of other codecs, for the two FFmpegs alone: H.264 with
# reordered frames, AAC, MPEG audio layer 3.
make h264-aac.ts -c:v libx264 -preset ultrafast -bf 2 -c:a aac -f mpegts
make h264-mp3.mpg -c:v libx264 -preset ultrafast -bf 2 -c:a libmp3lame -f mpeg
make mpeg4-aac.ts -c:v mpeg4 -bf 2 -c:a aac -f mpegts

# The damages, at the places of the files' own headers.
python3 - "$work" <<'PY'
import os, struct, sys
work = sys.argv[1]
def path(name): return os.path.join(work, name)
def read(name): return bytearray(open(path(name), 'rb').read())
def write(name, data): open(path(name), 'wb').write(data)
def video_header(d):
    at = d.find(b'strh')
    while d[at + 8:at + 12] != b'vids': at = d.find(b'strh', at + 1)
    return at
def video_chunks(d):
    at, chunks = d.find(b'movi') + 4, []
    while at + 8 <= len(d) and d[at:at + 4] != b'idx1':
        size = struct.unpack_from('<I', d, at + 4)[0]
        if d[at + 2:at + 4] == b'dc': chunks.append((at + 8, size))
        at += 8 + size + (size & 1)
    return chunks
d = read('half-truncated.avi'); write('half-truncated.avi', d[:len(d) // 2])
d = read('count-times-million.avi'); avih = d.find(b'avih'); strh = video_header(d)
for at in (avih + 8 + 16, strh + 8 + 32): struct.pack_into('<I', d, at, struct.unpack_from('<I', d, at)[0] * 1000000)
write('count-times-million.avi', d)
d = read('size-65535.avi'); avih = d.find(b'avih'); strf = d.find(b'strf', video_header(d))
for at in (avih + 8 + 32, avih + 8 + 36, strf + 8 + 4, strf + 8 + 8): struct.pack_into('<I', d, at, 65535)
write('size-65535.avi', d)
d = read('header-alone.mkv'); write('header-alone.mkv', d[:d.find(b'\x1f\x43\xb6\x75') + 16])
for name in ('zero-tail.mkv', 'zero-tail.ts'): os.truncate(path(name), os.path.getsize(path(name)) + 3 * 64 * 1024 * 1024)
d = read('one-frame-damaged.avi'); data, size = video_chunks(d)[24]
d[data + 4:data + size] = b'\xa5' * (size - 4); write('one-frame-damaged.avi', d)
PY

status=0
for movie in half-truncated.avi count-times-million.avi size-65535.avi header-alone.mkv program-stream.mpg \
    transport-stream.ts raw-mpeg4-15fps.m4v two-rates.mkv zero-tail.mkv zero-tail.ts one-frame-damaged.avi; do
  host_status=0
  "$host" --info "$work/$movie" > "$work/host.txt" 2>&1 || host_status=$?
  windows_status=0
  sh "$wine_test" run "$state" "$exe" --info "$work/$movie" > "$work/windows.txt" 2>&1 || windows_status=$?
  if [ $windows_status -ne $host_status ] || ! cmp -s "$work/host.txt" "$work/windows.txt"; then
    echo "FAIL: $movie: zamopreview.exe (status $windows_status) says"
    cat "$work/windows.txt"
    echo "the host's zamopreview (status $host_status) says"
    cat "$work/host.txt"
    status=1
  else
    echo "$movie: $(tr '\n' ' ' < "$work/host.txt")"
  fi
done

# The same lines through both FFmpegs.
set -- "$work"/*.avi "$work"/*.mkv "$work"/*.mpg "$work"/*.ts "$work"/*.m4v "$test_movies"/*
for side in reader full; do
  probe=$reader_probe
  line=$reader_line
  if [ $side = full ]; then
    probe=$full_probe
    line=$full_line
  fi
  sh "$wine_test" run "$state" "$probe" "$@" > "$work/$side-facts.txt" 2>&1 ||
    { echo "FAIL: the $side FFmpeg's probe failed"; cat "$work/$side-facts.txt"; status=1; }
  if [ "$(head -n 1 "$work/$side-facts.txt")" != "configuration: $line" ]; then
    echo "FAIL: the $side probe's FFmpeg is not the one configured with: $line"
    head -n 1 "$work/$side-facts.txt"
    status=1
  fi
done
codecs=$(sed -n 2,3p "$work/reader-facts.txt" | tr '\n' ';')
if [ "$codecs" != "decoders: $reader_decoders;encoders:;" ]; then
  echo "FAIL: the reader's FFmpeg should have the decoders $reader_decoders and no encoder; it has"
  sed -n 2,3p "$work/reader-facts.txt"
  status=1
fi
tail -n +4 "$work/reader-facts.txt" > "$work/reader-body.txt"
tail -n +4 "$work/full-facts.txt" > "$work/full-body.txt"
if cmp -s "$work/reader-body.txt" "$work/full-body.txt"; then
  echo "the two FFmpegs read $(wc -l < "$work/full-body.txt") movies alike"
else
  echo "FAIL: the reader's FFmpeg (-) and the full one (+) read the movies differently:"
  diff "$work/reader-body.txt" "$work/full-body.txt" || true
  status=1
fi
exit $status

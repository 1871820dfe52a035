#!/bin/sh
# zamopreview.exe as it ships, under Wine, interrupted part way through -o:
# Wine hands the SIGINT sent to the program to it as Ctrl-C, as a console
# does. The temporary file must go, the old OUT stay as it was, and the
# program end with the status of a Ctrl-C (STATUS_CONTROL_C_EXIT, whose
# low byte, 0x3A, is what a POSIX parent sees).
#
#   zamopreview-interrupt.sh <wine-test.sh> <state file> <zamopreview.exe> <font>
set -e
[ $# -eq 4 ] || { echo "usage: $0 <wine-test.sh> <state file> <zamopreview.exe> <font>" >&2; exit 2; }
wine_test=$1 state=$2 exe=$3 font=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/zamo-interrupt.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Long enough that the run is still writing when it is interrupted.
ffmpeg -hide_banner -nostdin -loglevel error -y -f lavfi -i testsrc=size=640x480:rate=25 -t 400 \
  -c:v mpeg4 -q:v 10 "$work/long-movie.avi"
printf 'the old movie\n' > "$work/out.mkv"
status=0
sh "$wine_test" run "$state" "$exe" --font "$font" "$work/long-movie.avi" -o "$work/out.mkv" \
  > "$work/log.txt" 2>&1 &
runner=$!

# Up to a minute for the temporary file to appear and grow.
tries=0
until [ -s "$(ls -d "$work"/.zamo-*.tmp 2>/dev/null | head -n 1)" ]; do
  tries=$((tries + 1))
  [ $tries -le 120 ] || { echo "FAIL: no temporary file appeared"; cat "$work/log.txt"; exit 1; }
  sleep 0.5
done
# The Windows process itself, not the shell or the wine launcher before it.
program=
for pid in $(pgrep -f "$work/long-movie.avi"); do
  [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = zamopreview.exe ] && program=$pid
done
[ -n "$program" ] || { echo "FAIL: the program is not running"; exit 1; }
kill -INT "$program"
wait $runner || status=$?
sed 's/^/  /' "$work/log.txt"

failed=0
[ "$status" = 58 ] || { echo "FAIL: status $status, not 58 (STATUS_CONTROL_C_EXIT)"; failed=1; }
left=$(ls -A "$work" | grep '^\.zamo-' || true)
[ -z "$left" ] || { echo "FAIL: left behind: $left"; failed=1; }
[ "$(cat "$work/out.mkv")" = "the old movie" ] || { echo "FAIL: the old OUT changed"; failed=1; }
exit $failed

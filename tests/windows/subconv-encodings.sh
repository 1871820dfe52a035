#!/bin/sh
# subconv.exe as it ships, under Wine, on one SubRip file of each encoding it
# reads: every one must give the same overlay file, byte for byte.
#
#   subconv-encodings.sh <wine-test.sh> <state file> <subconv.exe> <fixtures> <work dir>
set -e
[ $# -eq 5 ] || { echo "usage: $0 <wine-test.sh> <state file> <subconv.exe> <fixtures> <work dir>" >&2; exit 2; }
wine_test=$1
state=$2
subconv=$3
fixtures=$4
work=$5
mkdir -p "$work"
status=0
for input in "$fixtures"/cafe-*.srt; do
  output="$work/$(basename "$input" .srt).bis"
  rm -f "$output"
  if ! sh "$wine_test" run "$state" "$subconv" --fps 25 "$input" "$output"; then
    echo "$input: subconv.exe did not end with status 0"
    status=1
  elif ! cmp "$output" "$fixtures/cafe.bis"; then
    echo "$input: not the bytes of cafe.bis"
    status=1
  fi
done
exit $status

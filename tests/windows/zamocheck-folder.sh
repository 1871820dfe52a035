#!/bin/sh
# zamocheck.exe under Wine on one folder as a user has it: the stand-in
# software, the stand-in binkw32.dll, zamow32.dll, freetype6.dll, the font,
# and a movie with its subtitle file. Before the patch and after it the
# verdict must be that the software will start with subtitles, exit status 0.
#
#   zamocheck-folder.sh <wine-test.sh> <state file> <zamocheck.exe> <patcher.exe>
#                       <folder of the stand-ins> <zamow32.dll> <font>
set -e
[ $# -eq 7 ] || { echo "usage: $0 <wine-test.sh> <state> <zamocheck.exe> <patcher.exe> <stand-ins> <zamow32.dll> <font>" >&2; exit 2; }
wine_test=$1 state=$2 zamocheck=$3 patcher=$4 standins=$5 zamow32=$6 font=$7
work=$(mktemp -d "${TMPDIR:-/tmp}/zamo-zamocheck.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$standins/standin_software.exe" "$standins/binkw32.dll" "$standins/freetype6.dll" "$zamow32" "$work/"
cp "$font" "$work/subfont.ttf"
mkdir "$work/Movies"
printf 'not a movie, only its name counts' > "$work/Movies/INTRO.BIK"
printf '{1}{50}Where are you going?\r\n' > "$work/Movies/INTRO.BIS"
cd "$work"

failed=0
# Runs zamocheck and checks its exit status and that the lines are there.
check() {
  expected_status=$1
  shift
  status=0
  sh "$wine_test" run "$state" "$zamocheck" standin_software.exe > report.txt || status=$?
  if [ "$status" != "$expected_status" ]; then
    echo "FAIL: zamocheck exited with $status, not $expected_status"
    failed=1
  fi
  for line in "$@"; do
    if ! grep -qxF "$line" report.txt; then
      echo "FAIL: no line \"$line\""
      failed=1
    fi
  done
  sed 's/^/  /' report.txt
}

echo "before the patch:"
check 0 "zamocheck: ok: ./standin_software.exe imports binkw32.dll: it is not patched yet" \
  "zamocheck: ok: the software imports 41 functions of the video library, each one that zamow32.dll provides" \
  "zamocheck: ok: binkw32.dll exports all 41 functions that zamow32.dll imports from it" \
  "zamocheck: ok: 1 subtitle file checked with subcheck, without warnings" \
  "zamocheck: verdict: once patched, the software will start with subtitles"

sh "$wine_test" run "$state" "$patcher" standin_software.exe > patcher.txt || { cat patcher.txt; exit 1; }
echo "after the patch:"
check 0 "zamocheck: ok: ./standin_software.exe imports zamow32.dll: it is patched" \
  "zamocheck: verdict: the software will start with subtitles"
exit $failed

#!/bin/sh
# subconv.exe as it ships, under Wine, converting beside the movies: four
# movies of four rates, named in the letter cases a game's discs use, and
# "subs\*.pl.srt" as cmd hands it over, unexpanded. Each file becomes its
# movie's subtitle file at that movie's own rate. Then the mistake --beside
# replaces: "--fps-of Movies\*.bik" names every movie, and all but the first
# would be read as subtitles; it is refused, naming --beside, and writes
# nothing.
#
#   subconv-beside.sh <wine-test.sh> <state file> <subconv.exe> <test movies>
set -e
[ $# -eq 4 ] || { echo "usage: $0 <wine-test.sh> <state file> <subconv.exe> <test movies>" >&2; exit 2; }
wine_test=$1 state=$2 subconv=$3 movies=$4
work=$(mktemp -d "${TMPDIR:-/tmp}/zamo-beside.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/files" "$work/files/Movies" "$work/files/subs"
cp "$subconv" "$work/subconv.exe"
cd "$work/files"
log=$work/log.txt

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# movie name, test movie, the frames of 1 s to 2 s at its rate
table="INTRO.BIK:ffv1-15fps.mkv:{16}{31}
end.bik:ffv1-23.976fps-silent.mkv:{25}{49}
Credits.Bik:ffv1-25fps.mkv:{26}{51}
logo.bik:ffv1-29.97fps.mkv:{31}{61}"
for row in $table; do
  name=${row%%:*} rest=${row#*:}
  cp "$movies/${rest%%:*}" "Movies/$name"
  stem=$(echo "${name%.*}" | tr 'A-Z' 'a-z')
  printf '1\r\n00:00:01,000 --> 00:00:02,000\r\nDo domu.\r\n' > "subs/$stem.pl.srt"
done
printf 'not a subtitle file: *.pl.srt must not take it\n' > subs/notes.txt

# run <status> <how> <program> [args]
run() {
  expected=$1 how=$2
  shift 2
  status=0
  sh "$wine_test" run "$state" "$@" > "$log" 2>&1 || status=$?
  echo "$how:"
  sed 's/^/  /' "$log"
  [ "$status" = "$expected" ] || fail "$how: status $status, not $expected"
}

# check <how>: each movie's subtitle file, by the overlay's name, at its rate.
check() {
  for row in $table; do
    name=${row%%:*} frames=${row##*:}
    subtitle="Movies/${name%?}s"
    printf '%s\n' "${frames}Do domu." > "$work/expected.bis"
    cmp -s "$subtitle" "$work/expected.bis" || fail "$1: $subtitle is not $frames at its movie's rate"
  done
  ls Movies | LC_ALL=C sort > "$work/listed.txt"
  printf '%s\n' Credits.Bik Credits.Bis INTRO.BIK INTRO.BIs end.bik end.bis logo.bik logo.bis | LC_ALL=C sort \
    > "$work/expected.txt"
  cmp -s "$work/listed.txt" "$work/expected.txt" || fail "$1: Movies holds $(tr '\n' ' ' < "$work/listed.txt")"
  rm -f Movies/*.bis Movies/*.BIs Movies/*.Bis
}

run 0 "through cmd" cmd /c '..\subconv.exe' --beside Movies 'subs\*.pl.srt'
grep -qxF 'subs\intro.pl.srt -> Movies/INTRO.BIs:' "$log" || fail "through cmd: no heading of intro.pl.srt's output"
grep -qxF 'frame rate 30000/1001 (29.97 fps) from Movies/logo.bik' "$log" || fail "through cmd: logo.bik's rate not said"
check "through cmd"
run 0 "directly" "$work/subconv.exe" --beside Movies 'subs/*.pl.srt'
check "directly"

run 2 "every movie to --fps-of" cmd /c '..\subconv.exe' --fps-of 'Movies\*.bik' --out-dir out 'subs\*.pl.srt'
grep -qF 'is a movie, not a subtitle file' "$log" || fail "the movies among the inputs are not refused as movies"
grep -qF -- '--beside DIR' "$log" || fail "the refusal does not name --beside"
if [ -e out ]; then fail "the refused run made its directory"; fi
exit $failed

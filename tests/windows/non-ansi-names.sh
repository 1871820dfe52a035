#!/bin/sh
# The authoring tools as they ship, under Wine, on files whose names the ANSI
# code page can't hold (Polish, Russian, Greek): each writes, reads and
# refuses by exactly the name it was given, and never touches the file whose
# name the page's best fit makes of it ("łódź" as "lódz", "żółw" as "zólw").
#
#   non-ansi-names.sh <wine-test.sh> <state file> <subconv.exe> <subfont.exe> <subcheck.exe>
#                     <zamocheck.exe> <subconv fixtures> <font> <folder of the stand-ins> <zamow32.dll>
set -e
[ $# -eq 10 ] || { echo "usage: $0 <wine-test.sh> <state> <subconv.exe> <subfont.exe> <subcheck.exe>" \
  "<zamocheck.exe> <subconv fixtures> <font> <stand-ins> <zamow32.dll>" >&2; exit 2; }
wine_test=$1 state=$2 subconv=$3 subfont=$4 subcheck=$5 zamocheck=$6 fixtures=$7 font=$8 standins=$9
zamow32=${10}
# A UTF-8 locale, whose ANSI code page under Wine is windows-1252: none of the
# names below fits it, and the file names on the disk are their UTF-8 bytes.
export LC_ALL=C.UTF-8
work=$(mktemp -d "${TMPDIR:-/tmp}/zamo-names.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The tools' files alone in files/, so that its listing shows what they made.
mkdir "$work/files"
cd "$work/files"
log=$work/log.txt

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# run <status> <program> [args]: runs it under Wine, its output in $log,
# and fails unless it ends with <status>.
run() {
  expected=$1
  shift
  status=0
  sh "$wine_test" run "$state" "$@" > "$log" 2>&1 || status=$?
  if [ "$status" != "$expected" ]; then
    fail "$(basename "$1") $(shift; echo "$*"): status $status, not $expected"
    sed 's/^/  /' "$log"
  fi
}

same() { cmp -s "$1" "$2" || fail "$1 does not hold the bytes of $2"; }
says() { grep -qF "$1" "$log" || { fail "no \"$1\" in the output"; sed 's/^/  /' "$log"; }; }

# The files that the best fit of the names below would open instead.
for decoy in lodz.srt lódz.srt zolw.bis zólw.bis zólw.ttf lódz.bis; do
  printf ' {1}{25}a decoy: no tool may read or write it\r\n' > "$decoy"
done
cp lodz.srt "$work/decoy.txt"
cp "$fixtures/cafe-utf8.srt" łódź.srt
cp "$fixtures/cafe-utf8.srt" Москва.srt
cp "$font" шрифт.ttf

# subconv reads by a Polish name and writes by a Polish, a Russian and a
# Greek one.
for out in żółw.bis Москва.bis Αθήνα.bis; do
  run 0 "$subconv" --fps 25 łódź.srt "$out"
  same "$out" "$fixtures/cafe.bis"
done

# subconv and subfont refuse an output that is their input, by a name of
# each script, and leave it as it was.
for name in łódź.srt Москва.srt Αθήνα.bis; do
  cp "$name" "$work/before.txt"
  run 2 "$subconv" --fps 25 "$name" "$name"
  says "$name is both the input and the output; nothing written"
  same "$name" "$work/before.txt"
done
run 2 "$subfont" --codepage windows-1250 шрифт.ttf шрифт.ttf
says "шрифт.ttf is both the input and the output; nothing written"
same шрифт.ttf "$font"

# subfont reads a font by a Russian name and writes one by a Polish name.
run 0 "$subfont" --codepage windows-1250 шрифт.ttf żółw.ttf
[ -s żółw.ttf ] || fail "subfont wrote no żółw.ttf"

# subcheck opens the font and the subtitle file by their own names; the
# decoy lódz.bis would give a finding, status 1.
cp żółw.bis łódź.bis
run 0 "$subcheck" --font шрифт.ttf łódź.bis
says "łódź.bis"
run 0 "$subcheck" --font żółw.ttf Αθήνα.bis Москва.bis
says "Αθήνα.bis"
says "Москва.bis"

for decoy in lodz.srt lódz.srt zolw.bis zólw.bis zólw.ttf lódz.bis; do
  same "$decoy" "$work/decoy.txt"
done
printf '%s\n' Αθήνα.bis Москва.bis Москва.srt lodz.srt lódz.bis lódz.srt zolw.bis zólw.bis zólw.ttf \
  łódź.bis łódź.srt żółw.bis żółw.ttf шрифт.ttf | LC_ALL=C sort > "$work/expected.txt"
ls -A | LC_ALL=C sort > "$work/listed.txt"
cmp -s "$work/expected.txt" "$work/listed.txt" || {
  fail "the folder holds other names than those given:"
  diff "$work/expected.txt" "$work/listed.txt" || true
}

# zamocheck on a folder whose program, movie and subtitle file have Russian
# names, and whose own name is Greek.
folder=Παιχνίδι
mkdir "$folder" "$folder/Фильмы"
cp "$standins/standin_software.exe" "$folder/игра.exe"
cp "$standins/binkw32.dll" "$standins/freetype6.dll" "$zamow32" "$folder/"
cp "$font" "$folder/subfont.ttf"
printf 'not a movie, only its name counts' > "$folder/Фильмы/Вступление.bik"
printf '{1}{50}Where are you going?\r\n' > "$folder/Фильмы/Вступление.bis"
run 0 "$zamocheck" -d "$folder" игра.exe
says "zamocheck: ok: 1 subtitle file checked with subcheck, without warnings"
says "zamocheck: verdict: once patched, the software will start with subtitles"
exit $failed

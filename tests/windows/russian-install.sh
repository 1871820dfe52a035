#!/bin/sh
# The Russian install under Wine, with the tools as they ship: subtitle text
# saved in windows-1251 beside the stand-in software. With the font that
# subfont.exe made for windows-1251 as subfont.ttf, subcheck.exe and
# zamocheck.exe find nothing (exit 0); with the Latin font left in its place,
# both say the font draws other letters than the text means (exit 1).
#
#   russian-install.sh <wine-test.sh> <state file> <subfont.exe> <subcheck.exe> <zamocheck.exe>
#                      <folder of the stand-ins> <zamow32.dll> <font>
set -e
[ $# -eq 8 ] || { echo "usage: $0 <wine-test.sh> <state> <subfont.exe> <subcheck.exe> <zamocheck.exe>" \
  "<stand-ins> <zamow32.dll> <font>" >&2; exit 2; }
wine_test=$1 state=$2 subfont=$3 subcheck=$4 zamocheck=$5 standins=$6 zamow32=$7 font=$8
export LC_ALL=C.UTF-8
work=$(mktemp -d "${TMPDIR:-/tmp}/zamo-russian.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$standins/standin_software.exe" "$standins/binkw32.dll" "$standins/freetype6.dll" "$zamow32" "$work/"
mkdir "$work/Movies"
printf 'not a movie, only its name counts' > "$work/Movies/INTRO.BIK"
# "Говоришь, ты видел?" "Да, у старой мельницы." in windows-1251.
printf '{10}{80}\303\356\342\356\360\350\370\374, \362\373 \342\350\344\345\353?\r\n' > "$work/Movies/INTRO.BIS"
printf '{100}{170}\304\340, \363 \361\362\340\360\356\351 \354\345\353\374\355\350\366\373.\r\n' \
  >> "$work/Movies/INTRO.BIS"
cd "$work"
log=$work/log.txt

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# run <status> <program> [args]: runs it under Wine and shows its output,
# which lands in $log; fails unless it ends with <status>.
run() {
  expected=$1
  shift
  status=0
  sh "$wine_test" run "$state" "$@" > "$log" 2>&1 || status=$?
  echo "\$ $(basename "$1") $(shift; echo "$*")   (exit $status)"
  sed 's/^/  /' "$log"
  [ "$status" = "$expected" ] || fail "$(basename "$1"): status $status, not $expected"
}
says() { grep -qF -- "$1" "$log" || fail "no \"$1\" in the output"; }
never_says() { ! grep -qF -- "$1" "$log" || fail "\"$1\" in the output"; }

echo "with the font subfont.exe made for windows-1251:"
run 0 "$subfont" --codepage windows-1251 "$font" subfont.ttf
run 0 "$subcheck" --font subfont.ttf --fps 25 Movies/INTRO.BIS
says "text in windows-1251"
says 'cue 1 (line 1): frames 10 to 79 (0:00:00.360 to 0:00:03.160): "Говоришь, ты видел?"'
says "Movies/INTRO.BIS: no warnings"
never_says ": warning: "
run 0 "$zamocheck" standin_software.exe
says "zamocheck: ok: 1 subtitle file checked with subcheck, without warnings"
says "zamocheck: verdict: once patched, the software will start with subtitles"
never_says "warning:"

echo "with the Latin font left in place:"
cp "$font" subfont.ttf
run 1 "$subcheck" --font subfont.ttf --fps 25 Movies/INTRO.BIS
says "warning: the text looks saved in windows-1251, not in iso-8859-1"
run 1 "$subcheck" --font subfont.ttf --fps 25 --codepage windows-1251 Movies/INTRO.BIS
says "Movies/INTRO.BIS:1: warning: cue 1: the font draws Ã where the text means Г"
says "make the font with subfont --codepage windows-1251 and put it in place of subfont.ttf"
for codepage in "" windows-1251; do
  run 1 "$zamocheck" ${codepage:+--codepage $codepage} standin_software.exe
  says " from subcheck: "
  says " with: subcheck "
  says "zamocheck: verdict: once patched, the software will start, with the warnings above"
  never_says "without warnings"
done
exit $failed

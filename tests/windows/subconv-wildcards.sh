#!/bin/sh
# subconv.exe as it ships, under Wine, given "*.srt" as cmd hands it over,
# unexpanded: the program expands it itself, to names in Polish and Russian
# too, and converts each match to out/<its name>.bis. Run through cmd and
# directly with the literal pattern; a pattern that matches nothing reaches
# the tool as it was typed, which says so and makes nothing.
#
#   subconv-wildcards.sh <wine-test.sh> <state file> <subconv.exe> <subconv fixtures>
set -e
[ $# -eq 4 ] || { echo "usage: $0 <wine-test.sh> <state file> <subconv.exe> <subconv fixtures>" >&2; exit 2; }
wine_test=$1 state=$2 subconv=$3 fixtures=$4
# The file names on the disk are their UTF-8 bytes.
export LC_ALL=C.UTF-8
work=$(mktemp -d "${TMPDIR:-/tmp}/zamo-wildcards.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/files"
# cmd finds the program by a relative Windows name.
cp "$subconv" "$work/subconv.exe"
cd "$work/files"
log=$work/log.txt

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

printf '1\r\n00:00:01,000 --> 00:00:02,000\r\nDo domu.\r\n' > łódź.srt
printf '{26}{51}Do domu.\n' > "$work/łódź.bis"
printf '1\r\n00:00:03,000 --> 00:00:04,000\r\nKto tam?\r\n' > Москва.srt
printf '{76}{101}Kto tam?\n' > "$work/Москва.bis"
cp "$fixtures/cafe-windows-1252.srt" cafe.srt
cp "$fixtures/cafe.bis" "$work/cafe.bis"
printf 'not a subtitle file: *.srt must not take it\n' > notes.txt

# check <out dir> <how>: the three outputs, nothing else, and the reports in
# the order the directory lists the names.
check() {
  for name in cafe łódź Москва; do
    cmp -s "$1/$name.bis" "$work/$name.bis" || fail "$2: $1/$name.bis is not the expected bytes"
  done
  ls -A "$1" | LC_ALL=C sort > "$work/listed.txt"
  printf '%s\n' cafe.bis łódź.bis Москва.bis | LC_ALL=C sort > "$work/expected.txt"
  cmp -s "$work/listed.txt" "$work/expected.txt" || fail "$2: $1 holds $(tr '\n' ' ' < "$work/listed.txt")"
  grep -- ' -> ' "$log" > "$work/headings.txt" || true
  printf '%s\n' "cafe.srt -> $1/cafe.bis:" "łódź.srt -> $1/łódź.bis:" "Москва.srt -> $1/Москва.bis:" \
    > "$work/expected.txt"
  cmp -s "$work/headings.txt" "$work/expected.txt" || {
    fail "$2: the reports are not headed by the three names in order"
    sed 's/^/  /' "$log"
  }
}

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

run 0 "through cmd" cmd /c '..\subconv.exe' --fps 25 --out-dir out '*.srt'
check out "through cmd"
run 0 "directly" "$work/subconv.exe" --fps 25 --out-dir direct '*.srt'
check direct "directly"

run 2 "a pattern of no file" "$work/subconv.exe" --fps 25 --out-dir none '*.vtt'
grep -qxF 'subconv: *.vtt matches no file' "$log" || fail "the pattern of no file is not said to match none"
if grep -qF '*.bis' "$log"; then fail "an output was named after the pattern"; fi
if [ -e none ]; then fail "the run that wrote nothing made its directory"; fi
cmp -s notes.txt - <<EOF || fail "notes.txt changed"
not a subtitle file: *.srt must not take it
EOF
exit $failed

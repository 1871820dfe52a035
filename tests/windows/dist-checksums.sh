#!/bin/sh
# What a user checks after a download: SHA256SUMS, beside the archive and
# nothing else, checks the archive; CHECKSUMS.txt, inside it, checks each
# other file of the unpacked folder, and lists all of them.
#
#   dist-checksums.sh <dist folder> <archive name> <folder in the archive>
set -e
LC_ALL=C
export LC_ALL
dist=$1
archive=$2
folder=$3
[ -f "$dist/$archive" ] || { echo "FAIL: $dist/$archive is missing: build the dist target first"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zamo-dist-checksums.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir "$work/download"
cp "$dist/$archive" "$dist/SHA256SUMS" "$work/download/"
(cd "$work/download" && sha256sum -c --strict SHA256SUMS) || { echo "FAIL: SHA256SUMS doesn't check the download"; exit 1; }
listed=$(wc -l < "$dist/SHA256SUMS")
[ "$listed" -eq 1 ] || { echo "FAIL: SHA256SUMS lists $listed files, not the archive alone"; exit 1; }

python3 -m zipfile -e "$dist/$archive" "$work/unpacked"
cd "$work/unpacked/$folder"
sha256sum -c --strict CHECKSUMS.txt || { echo "FAIL: CHECKSUMS.txt doesn't check the unpacked files"; exit 1; }
find . -type f | sed 's|^\./||' | grep -vx CHECKSUMS.txt | sort > "$work/present"
tr -d '\r' < CHECKSUMS.txt | sed 's/^[0-9a-f]*  //' | sort > "$work/listed"
if ! cmp -s "$work/present" "$work/listed"; then
  echo "FAIL: CHECKSUMS.txt lists other files than the archive holds:"
  diff "$work/present" "$work/listed" | sed 's/^/  /'
  exit 1
fi
echo "SHA256SUMS checks the archive; CHECKSUMS.txt checks its $(wc -l < "$work/listed") files"

#!/bin/sh
# Assembles dist/ from the manifest that packaging/CMakeLists.txt writes:
#
#   assemble-dist.sh <manifest> <dist directory>
#
# Every byte of the result follows from the sources and the tools: the
# programs' PE time stamps and the archive's file times are
# SOURCE_DATE_EPOCH (the last commit's time when it is not set), the texts get
# CR LF line ends, and the archive lists its files in byte order of their
# names. ZAMO_PYTHON names the python3 that makes the archive.
set -e
LC_ALL=C
export LC_ALL
[ $# -eq 2 ] || { echo "usage: $0 <manifest> <dist directory>" >&2; exit 2; }
manifest=$1
dist=$2
here=$(cd "$(dirname "$0")" && pwd)
tab=$(printf '\t')

if [ -z "$SOURCE_DATE_EPOCH" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$here" log -1 --format=%ct 2>/dev/null) || {
    echo "assemble-dist: $here is not in a git checkout: set SOURCE_DATE_EPOCH (seconds since 1970)" >&2
    exit 1
  }
fi
export SOURCE_DATE_EPOCH

field() { printf '%s\n' "$1" | cut -d"$tab" -f"$2"; }
to_crlf() { sed 's/\r$//; s/$/\r/' "$1" > "$2"; }
# wrapped <first indent> <indent> <text>: the text in lines of at most 78
# characters, broken at spaces.
wrapped() {
  printf '%s\n' "$3" | fold -s -w $((78 - ${#2})) | sed 's/ *$//' | sed "1s/^/$1/; 2,\$s/^/$2/"
}

rm -rf "$dist"
mkdir -p "$dist"
third_party="$dist/THIRD-PARTY.txt.lf"
programs="$dist/programs.list"   # <file in dist/> <built file>, of each program
archive=""
while IFS= read -r line; do
  kind=$(field "$line" 1)
  case "$kind" in
    version) version=$(field "$line" 2) ;;
    strip) strip=$(field "$line" 2) ;;
    nm) nm=$(field "$line" 2) ;;
    program)
      # Without debug information and symbols; strip writes
      # SOURCE_DATE_EPOCH as the PE time stamp and computes the checksum anew.
      name=$(field "$line" 2)
      source=$(field "$line" 3)
      [ -f "$source" ] || { echo "assemble-dist: $source was not built" >&2; exit 1; }
      mkdir -p "$(dirname "$dist/$name")"
      "$strip" --strip-all -o "$dist/$name" "$source"
      printf '%s\t%s\n' "$name" "$source" >> "$programs"
      ;;
    text)
      mkdir -p "$(dirname "$dist/$(field "$line" 2)")"
      to_crlf "$(field "$line" 3)" "$dist/$(field "$line" 2)"
      ;;
    file) cp "$(field "$line" 3)" "$dist/$(field "$line" 2)" ;;
    component)
      in=$(field "$line" 4)
      case "$in" in
        symbol:*)
          # The programs that have the component linked in: those whose
          # symbols (before stripping) define it.
          in=$(while IFS="$tab" read -r name source; do
                 if "$nm" "$source" 2>/dev/null | grep -q " [TD] ${in#symbol:}\$"; then
                   echo "$name"
                 fi
               done < "$programs" | paste -s -d, | sed 's/,/, /g')
          if [ -z "$in" ]; then
            echo "assemble-dist: $(field "$line" 2) is linked into no program: not in THIRD-PARTY.txt"
            continue
          fi
          ;;
      esac
      if [ ! -f "$third_party" ]; then
        title="Third-party components of Zamo $version"
        {
          echo "$title"
          echo "$title" | sed 's/./=/g'
          echo
          echo "Zamo itself is under the MIT licence (LICENSE.txt). These parts of this"
          echo "release are other people's work, each under its own licence, given in full"
          echo "below."
        } > "$third_party"
      fi
      note=$(field "$line" 7)   # FreeType's credit line, say
      {
        echo
        echo
        echo "$(field "$line" 2) $(field "$line" 3)"
        echo "------------------------------------------------------------------------------"
        echo "In:      $in"
        wrapped "Source:  " "         " "$(field "$line" 6)"
        if [ "$note" != "-" ]; then
          echo
          wrapped "    " "    " "$note"
        fi
        echo
        echo "Licence:"
        echo
        cat "$(field "$line" 5)"
      } >> "$third_party"
      ;;
    archive)
      archive=$(field "$line" 2)
      archive_folder=$(field "$line" 3)
      ;;
    *) echo "assemble-dist: unknown manifest line: $line" >&2; exit 1 ;;
  esac
done < "$manifest"
to_crlf "$third_party" "$dist/THIRD-PARTY.txt"
rm "$third_party" "$programs"

# The checksum of every file travels with the files, inside the archive,
# so that an installed copy can be checked after the download is gone;
# SHA256SUMS beside the archive checks the download itself. Both are in
# sha256sum's form, so "sha256sum -c" reads them.
files=$(cd "$dist" && find . -type f | sed 's|^\./||' | sort)
# shellcheck disable=SC2086  # the names hold no spaces
(cd "$dist" && sha256sum $files) > "$dist/CHECKSUMS.txt.lf"
to_crlf "$dist/CHECKSUMS.txt.lf" "$dist/CHECKSUMS.txt"
rm "$dist/CHECKSUMS.txt.lf"
# The files' own times, for whoever copies dist/ as it is.
find "$dist" -type f -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
files=$(cd "$dist" && find . -type f | sed 's|^\./||' | sort)
# shellcheck disable=SC2086  # the names hold no spaces
(cd "$dist" && "${ZAMO_PYTHON:-python3}" "$here/make-zip.py" "$archive" "$archive_folder" "$SOURCE_DATE_EPOCH" $files)
(cd "$dist" && sha256sum "$archive") > "$dist/SHA256SUMS"
touch -d "@$SOURCE_DATE_EPOCH" "$dist/$archive" "$dist/SHA256SUMS"
echo "assemble-dist: $dist holds $(cd "$dist" && ls | tr '\n' ' ')"

#!/bin/sh
# Checks what a built Windows binary asks of the machine it runs on, read
# from its headers with the MinGW object tools. Each check prints every name
# too many or too few and fails when there is one.
#
#   check-binary.sh <objdump> exports <dll> <names file>
#       The export directory carries the DLL's file name, the ordinal base is
#       1, and the export name table holds exactly the names of the file (one
#       a line, in ascending byte order), name i with ordinal i.
#   check-binary.sh <objdump> import-dlls <binary> <dll>...
#       The binary imports from exactly these DLLs (letter case aside).
#   check-binary.sh <objdump> imported-names <binary> <dll> <names file>
#       The binary imports exactly the names of the file from <dll>.
#   check-binary.sh <objdump> imports-resolve <binary> <dll file>
#       Every name the binary imports from that DLL is one the DLL exports,
#       so the loader can bind all of them.
#   check-binary.sh <objdump> no-symbol <binary> <word>...
#       No symbol of the (unstripped) binary's symbol table holds any word.
#   check-binary.sh <objdump> no-path <file> <path>...
#       The file's bytes hold none of the paths (a build folder, say).
#   check-binary.sh <objdump> no-sse <binary>
#       No instruction needs more than an i686 (no MMX, SSE or SSE2).
#   check-binary.sh <objdump> large-address-aware <binary>
#       The file header's characteristics carry the large-address-aware bit
#       (0x20), so the program may use more than 2 GB.
#   check-binary.sh <objdump> version-info <binary> <windres> <product version> <file version>
#       The binary's version resource, as windres reads it back, names the
#       product "Zamo" at <product version>, the file by its own name at
#       <file version> (also in the binary FILEVERSION words), and has a
#       description and a copyright.
set -e
LC_ALL=C
export LC_ALL
[ $# -ge 3 ] || { echo "usage: $0 <objdump> <check> <binary> ..." >&2; exit 2; }
objdump=$1
check=$2
binary=$3
shift 3
[ -f "$binary" ] || { echo "FAIL: $binary does not exist" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zamo-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

headers() { "$objdump" -p "$1"; }

# "index name" for each entry of the export name table, in table order.
export_table() {
  headers "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    sed -n 's/^[[:space:]]*\[ *\([0-9]*\)\] \(.*\)$/\1 \2/p'
}

# "dll name" for each imported function, the DLL name in lower case.
import_table() {
  headers "$1" | awk '
    /^[ \t]*DLL Name:/ { dll = tolower($3); next }
    /^[ \t]*vma:/ { next }
    dll != "" && NF == 0 { dll = ""; next }
    dll != "" { print dll, $NF }'
}

# Compares two files of lines; prints the differences as names too many or
# too few.
same_lines() {
  if cmp -s "$1" "$2"; then return 0; fi
  echo "FAIL: $3"
  sort "$1" > "$work/expected.sorted"
  sort "$2" > "$work/actual.sorted"
  comm -13 "$work/expected.sorted" "$work/actual.sorted" | sed 's/^/  too many: /'
  comm -23 "$work/expected.sorted" "$work/actual.sorted" | sed 's/^/  too few:  /'
  if [ -z "$(comm -3 "$work/expected.sorted" "$work/actual.sorted")" ]; then
    echo "  the same names in another order:"
    diff "$1" "$2" | sed 's/^/  /'
  fi
  return 1
}

case "$check" in
  exports)
    names=$1
    sort -c "$names" || { echo "FAIL: $names is not in byte order"; exit 1; }
    status=0
    dll=$(basename "$binary")
    directory=$(headers "$binary" | sed -n 's/^Name[[:space:]]*[0-9a-f]* //p')
    if [ "$directory" != "$dll" ]; then
      echo "FAIL: the export directory is named \"$directory\", not \"$dll\""
      status=1
    fi
    base=$(headers "$binary" | sed -n 's/^Ordinal Base[[:space:]]*//p')
    if [ "$base" != "1" ]; then
      echo "FAIL: the ordinal base is \"$base\", not 1"
      status=1
    fi
    awk '{ print NR - 1, $0 }' "$names" > "$work/expected"
    export_table "$binary" > "$work/actual"
    same_lines "$work/expected" "$work/actual" \
      "export table of $binary (\"index name\", index = ordinal - 1)" || status=1
    exit $status
    ;;
  import-dlls)
    for dll in "$@"; do echo "$dll"; done | tr 'A-Z' 'a-z' | sort > "$work/expected"
    import_table "$binary" | cut -d' ' -f1 | sort -u > "$work/actual"
    same_lines "$work/expected" "$work/actual" "DLLs imported by $binary"
    ;;
  imported-names)
    dll=$(echo "$1" | tr 'A-Z' 'a-z')
    sort "$2" > "$work/expected"
    import_table "$binary" | awk -v dll="$dll" '$1 == dll { print $2 }' | sort > "$work/actual"
    same_lines "$work/expected" "$work/actual" "names $binary imports from $dll"
    ;;
  imports-resolve)
    dll=$(basename "$1" | tr 'A-Z' 'a-z')
    export_table "$1" | cut -d' ' -f2 | sort > "$work/exported"
    import_table "$binary" | awk -v dll="$dll" '$1 == dll { print $2 }' | sort > "$work/imported"
    if [ ! -s "$work/imported" ]; then
      echo "FAIL: $binary imports nothing from $dll"
      exit 1
    fi
    missing=$(comm -23 "$work/imported" "$work/exported")
    if [ -n "$missing" ]; then
      echo "FAIL: $binary imports names that $1 doesn't export:"
      echo "$missing" | sed 's/^/  /'
      exit 1
    fi
    ;;
  no-symbol)
    "$objdump" -t "$binary" > "$work/symbols"
    [ -s "$work/symbols" ] || { echo "FAIL: $binary has no symbol table to look in"; exit 1; }
    status=0
    for word in "$@"; do
      if grep -F "$word" "$work/symbols" > "$work/found"; then
        echo "FAIL: $binary holds $(wc -l < "$work/found") symbols with \"$word\":"
        head -n 5 "$work/found" | sed 's/^/  /'
        status=1
      fi
    done
    exit $status
    ;;
  no-path)
    status=0
    for path in "$@"; do
      if grep -q -a -F -e "$path" "$binary"; then
        echo "FAIL: $binary holds the path $path $(grep -c -a -F -e "$path" "$binary") times"
        status=1
      fi
    done
    exit $status
    ;;
  no-sse)
    # MMX and SSE registers, and the SSE and SSE2 instructions that use none.
    "$objdump" -d "$binary" |
      grep -E '%x?mm[0-9]|[[:space:]](movnti|lfence|mfence|sfence|clflush|prefetchnta|prefetcht[012]|fisttpl?l?|ldmxcsr|stmxcsr)[[:space:]]' \
      > "$work/found" || true
    if [ -s "$work/found" ]; then
      echo "FAIL: $binary has $(wc -l < "$work/found") instructions beyond the i686, the first:"
      head -n 10 "$work/found" | sed 's/^/  /'
      exit 1
    fi
    ;;
  large-address-aware)
    characteristics=$(headers "$binary" | sed -n 's/^Characteristics[[:space:]]*0x\([0-9a-fA-F]*\).*/\1/p')
    [ -n "$characteristics" ] || { echo "FAIL: $binary has no file header characteristics"; exit 1; }
    if [ $((0x$characteristics & 0x20)) -eq 0 ]; then
      echo "FAIL: $binary is not large-address-aware (characteristics 0x$characteristics)"
      exit 1
    fi
    ;;
  version-info)
    windres=$1
    product_version=$2
    file_version=$3
    "$windres" -i "$binary" -O rc > "$work/rc" 2> "$work/rc.err" || {
      echo "FAIL: $binary has no resources windres can read: $(cat "$work/rc.err")"
      exit 1
    }
    value() { sed -n "s/^[[:space:]]*VALUE \"$1\", \"\(.*\)\"[[:space:]]*\$/\1/p" "$work/rc"; }
    words=$(echo "$file_version.0.0.0" | cut -d. -f1-4 | sed 's/\./, /g')
    status=0
    expect() {
      if [ "$2" != "$3" ]; then
        echo "FAIL: $binary: $1 is \"$2\", not \"$3\""
        status=1
      fi
    }
    expect ProductName "$(value ProductName)" Zamo
    expect ProductVersion "$(value ProductVersion)" "$product_version"
    expect FileVersion "$(value FileVersion)" "$file_version"
    expect OriginalFilename "$(value OriginalFilename)" "$(basename "$binary")"
    expect FILEVERSION "$(sed -n 's/^[[:space:]]*FILEVERSION[[:space:]]*//p' "$work/rc")" "$words"
    for name in FileDescription LegalCopyright; do
      [ -n "$(value $name)" ] || { echo "FAIL: $binary: no $name"; status=1; }
    done
    exit $status
    ;;
  *)
    echo "check-binary: unknown check $check" >&2
    exit 2
    ;;
esac

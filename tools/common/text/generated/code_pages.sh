# Sourced by the generators in this folder: the code pages of
# code_pages.list without its comments, and their C identifiers.
CODE_PAGES=$(grep -v '^#' "$(dirname "$0")/code_pages.list")

# The name of `$1` as a C identifier: windows-1250 -> windows_1250.
page_ident() { echo "$1" | tr -c 'a-z0-9\n' '_'; }

# Each page's identifier, one a line, in the list's order.
page_idents() {
  echo "$CODE_PAGES" | while read -r name rest; do
    if [ -n "$name" ]; then page_ident "$name"; fi
  done
}

# One line per byte 0..255: the character's UTF-32BE code as eight hex
# digits, or nothing when iconv refuses the byte, or takes it for the start
# of a longer sequence.
byte_codes() {
  b=0
  while [ "$b" -lt 256 ]; do
    code=$(printf "\\$(printf %03o "$b")" | iconv -f "$1" -t UTF-32BE 2>/dev/null |
           od -An -tx1 | tr -d ' \n') || code=""
    echo "$code"
    b=$((b + 1))
  done
}

# The characters of the 256 bytes of page `$1` (glibc's name), as the lines
# of a C array of uint16_t, kNoCharacter where the page has none.
byte_table() {
  byte_codes "$1" | awk '
    {
      if ($0 == "") { v = "kNoCharacter" }
      else {
        if (length($0) != 8 || substr($0, 1, 4) != "0000") {
          print "byte_table: byte " NR - 1 " is outside the BMP" > "/dev/stderr"; exit 1
        }
        v = "0x" toupper(substr($0, 5, 4))
      }
      line = line (line == "" ? "    " : " ") v ","
      if (NR % 8 == 0) { print line; line = "" }
    }
    END { if (NR != 256) { print "byte_table: expected 256 bytes" > "/dev/stderr"; exit 1 } }'
}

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

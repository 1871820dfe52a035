#!/bin/sh
# Runs the walk-through's table of cases (cases.txt, which says how a case
# is written) on a fresh fixture made by make_walkthrough: with the host's
# programs, or with the Windows programs under Wine. Every case runs, in the
# table's order, and what each printed is shown under its command, so the
# log reads as the walk itself. Fails when any case gave another exit status
# or output, or left other files, than its lines expect.
#
#   run-walkthrough.sh <cases> <make_walkthrough> <folder>
#                      [--wine <wine-test.sh> <state file> <console_screen.exe>] <name>=<program>...
#
# Each <name>=<program> says which program a case's <name> runs. Under Wine
# the arguments go to the program as cmd hands them over (a pattern such as
# "*.srt" unexpanded, for the program to expand); on the host as a POSIX
# shell does, expanded. Outputs are compared with path separators made "/"
# and lines without "\r", and with the fixture's folder written as @DIR@
# (also as Wine names it, Z:/...).
#
# A console case runs its program on a console, and its output is what the
# console shows of both streams. Under Wine that is a wineconsole, which
# needs a display (the caller's, as xvfb-run gives it) and so a Wine prefix
# of its own, made at the first console case, in which console_screen.exe
# runs the program and reads the screen back. On the host it is a terminal
# (script(1)'s), whose bytes are the output.
set -e
usage="usage: $0 <cases> <make_walkthrough> <folder> [--wine <wine-test.sh> <state file> <console_screen.exe>]"
usage="$usage <name>=<program>..."
[ $# -ge 3 ] || { echo "$usage" >&2; exit 2; }
cases=$1 maker=$2 dir=$3
shift 3
wine_test="" state="" console_screen=""
if [ "$1" = --wine ]; then
  [ $# -ge 4 ] || { echo "$usage" >&2; exit 2; }
  wine_test=$2 state=$3 console_screen=$4
  shift 4
fi
# The cases run in folders of the fixture: every name given is made absolute.
absolute() { case "$1" in /*) printf '%s' "$1" ;; *) printf '%s/%s' "$PWD" "$1" ;; esac; }
[ -z "$wine_test" ] || {
  wine_test=$(absolute "$wine_test") state=$(absolute "$state") console_screen=$(absolute "$console_screen")
}
for program in "$@"; do
  case "$program" in
    [a-z]*=?*) eval "program_${program%%=*}=\$(absolute \"\${program#*=}\")" ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
done
# The fixture's names, and what the programs print, are UTF-8.
export LC_ALL=C.UTF-8

"$maker" "$dir" || { echo "FAIL: make_walkthrough could not make the fixture in $dir"; exit 1; }
dir=$(cd "$dir" && pwd)
results=$(mktemp -d "${TMPDIR:-/tmp}/zamo-walkthrough.XXXXXX")
console_state=$results/console-prefix
cleanup() {
  [ ! -f "$console_state" ] || sh "$wine_test" cleanup "$console_state"
  rm -rf "$results"
}
trap cleanup EXIT
out=$results/out err=$results/err

failed=0
current=""
fail() {
  echo "FAIL: $current: $*"
  failed=1
}

# The fixture's folder in a sed pattern, its special characters escaped.
dir_pattern=$(printf '%s' "$dir" | sed 's/[][\.*^$|]/\\&/g')
dir_replacement=$(printf '%s' "$dir" | sed 's/[\&|]/\\&/g')
normalise() {
  sed -e 's/\r$//' -e 's|\\|/|g' -e "s|[Zz]:$dir_pattern|@DIR@|g" -e "s|$dir_pattern|@DIR@|g" "$1" > "$1.n"
  mv "$1.n" "$1"
}

# quoted <word>: the word for a POSIX shell's command line.
quoted() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }

# run_case <how> <name> <dir> <status> <program> <arguments>..., how:
# apart (standard output and error each its own) or console.
run_case() {
  how=$1
  shift
  [ $# -ge 4 ] || { current=$1; fail "a case needs <name> <dir> <status> <program>"; return 0; }
  current=$1 where=$2 case_dir=$dir/$2 expected=$3 name=$4
  shift 4
  eval "program=\${program_$name}"
  if [ -z "$program" ]; then
    fail "no program given for $name"
    return 0
  fi
  # The arguments, then each pattern expanded on the host as the shell would.
  : > "$results/args"
  for argument in "$@"; do printf '%s\n' "$argument" >> "$results/args"; done
  set --
  while IFS= read -r argument; do
    case "$argument" in
      *@DIR@*) argument=$(printf '%s' "$argument" | sed "s|@DIR@|$dir_replacement|g") ;;
    esac
    case "$argument" in
      *[*?]*)
        if [ -z "$wine_test" ]; then
          # The matches one a line, so that a name may hold a space.
          set +f
          IFS='
'
          # shellcheck disable=SC2086 # the pattern is to be expanded
          for match in $(cd "$case_dir" && printf '%s\n' $argument); do set -- "$@" "$match"; done
          unset IFS
          set -f
        else
          set -- "$@" "$argument"
        fi ;;
      *) set -- "$@" "$argument" ;;
    esac
  done < "$results/args"
  rm -f "$out" "$err"
  status=0
  if [ "$how" = console ] && [ -z "$wine_test" ]; then
    command=$(quoted "$program")
    for argument in "$@"; do command="$command $(quoted "$argument")"; done
    (cd "$case_dir" && SHELL=/bin/sh script -qec "$command" /dev/null) < /dev/null > "$out" 2> "$err" || status=$?
  elif [ "$how" = console ]; then
    if [ ! -f "$console_state" ]; then
      ZAMO_WINE_KEEP_DISPLAY=1 sh "$wine_test" setup "$console_state" > "$results/console-setup" 2>&1 ||
        { cat "$results/console-setup"; fail "no Wine prefix for a console"; return 0; }
    fi
    (cd "$case_dir" && ZAMO_WINE_KEEP_DISPLAY=1 sh "$wine_test" run-apart "$console_state" "$results/wineconsole" \
      "$err" wineconsole "$console_screen" "$out" "$program" "$@") < /dev/null || status=$?
  elif [ -z "$wine_test" ]; then
    (cd "$case_dir" && "$program" "$@") < /dev/null > "$out" 2> "$err" || status=$?
  else
    (cd "$case_dir" && sh "$wine_test" run-apart "$state" "$out" "$err" "$program" "$@") < /dev/null || status=$?
  fi
  [ -f "$out" ] || : > "$out"
  normalise "$out"
  normalise "$err"
  on=""
  [ "$how" = apart ] || on=", on a console"
  echo "[$current] \$ $name $*   (in $where, exit $status$on)"
  sed 's/^/  | /' "$out"
  sed 's/^/  ! /' "$err"
  [ "$status" = "$expected" ] || fail "exit status $status, not $expected"
}

# has <file> <how> <text>: whether a line of the output holds the text
# (how: holds) or is the text (how: is).
has() {
  if [ "$2" = is ]; then grep -qxF -- "$3" "$1"; else grep -qF -- "$3" "$1"; fi
}

# The words of a line are split as the shell splits them, without patterns.
set -f
line_number=0
while IFS= read -r line || [ -n "$line" ]; do
  line_number=$((line_number + 1))
  case "$line" in
    "" | "#"*) continue ;;
  esac
  eval "set -- $line"
  kind=$1
  shift
  case "$kind" in
    case) run_case apart "$@" ;;
    console) run_case console "$@" ;;
    printed)
      # The command from the last case's output, as the user would copy it.
      [ $# -eq 4 ] || { current=$1; fail "printed needs <name> <dir> <status> <text>"; continue; }
      marker=$4
      # A command in parentheses ends at the one that closes them.
      command=$(grep -hF -m 1 -- "$marker" "$out" "$err" | head -n 1 | awk -v m="$marker" '{
        at = index($0, m); before = substr($0, 1, at - 1); rest = substr($0, at + length(m))
        open = gsub(/\(/, "(", before) - gsub(/\)/, ")", before)
        if (open > 0) {
          depth = 0
          for (i = 1; i <= length(rest); i++) {
            c = substr(rest, i, 1)
            if (c == "(") depth++
            else if (c == ")" && depth-- == 0) { rest = substr(rest, 1, i - 1); break }
          }
        }
        print rest
      }')
      [ -n "$command" ] || { current=$1; fail "the last case printed no command after \"$marker\""; continue; }
      name=$1 where=$2 expected=$3
      eval "set -- $command"
      run_case apart "$name" "$where" "$expected" "$@" ;;
    out) has "$out" holds "$1" || fail "no line of standard output holds \"$1\"" ;;
    err) has "$err" holds "$1" || fail "no line of standard error holds \"$1\"" ;;
    out-line) has "$out" is "$1" || fail "no line of standard output is \"$1\"" ;;
    err-line) has "$err" is "$1" || fail "no line of standard error is \"$1\"" ;;
    no-out) ! has "$out" holds "$1" || fail "standard output holds \"$1\"" ;;
    no-err) ! has "$err" holds "$1" || fail "standard error holds \"$1\"" ;;
    no-output) [ ! -s "$out" ] && [ ! -s "$err" ] || fail "it printed something" ;;
    file) [ -e "$case_dir/$1" ] || fail "$1 is not there" ;;
    no-file) [ ! -e "$case_dir/$1" ] || fail "$1 is there" ;;
    *)
      current="$cases:$line_number"
      fail "no such kind of line: $kind" ;;
  esac
done < "$cases"
[ -n "$current" ] || { echo "FAIL: $cases holds no case"; exit 1; }
[ "$failed" = 0 ] && echo "every case of $cases as expected"
exit $failed

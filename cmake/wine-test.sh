#!/bin/sh
# Runs the Windows build's test programs under Wine, headless, in one Wine
# prefix per test run that lives in a temporary directory of its own.
#
#   wine-test.sh setup   <state file>                 make the prefix
#   wine-test.sh run     <state file> <program> [args] run a program in it
#   wine-test.sh run-apart <state file> <out file> <err file> <program> [args]
#                                                      the same, its standard output
#                                                      and error each into its file
#   wine-test.sh cleanup <state file>                 stop Wine, remove it all
#
# The state file holds the temporary directory's path between the three.
# The prefix's TEMP and TMP point into that directory too, on Wine's Z: drive
# (the host's root): a test working in a temporary directory then stays on
# the drive where the build's own paths, such as the committed font's
# "/work/.../fonts/DejaVuSans.ttf", name the right files. On C:, the prefix's
# own drive, they would name nothing. ZAMO_WINE_KEEP_DISPLAY=1 keeps DISPLAY,
# for a prefix of its own whose programs open windows there.
set -e
[ $# -ge 2 ] || { echo "usage: $0 setup|run|cleanup <state file> ..." >&2; exit 2; }
action=$1
state=$2
shift 2

wine_environment() {
  export WINEPREFIX="$1/prefix"
  export WINEARCH=win32
  export WINEDEBUG=-all
  # Never offer to download and install Mono or Gecko.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  # Headless, unless a test that opens windows runs on a virtual display.
  [ "$ZAMO_WINE_KEEP_DISPLAY" = 1 ] || unset DISPLAY WAYLAND_DISPLAY
}

remove_run() {
  [ -f "$state" ] || return 0
  old=$(cat "$state")
  case "$old" in
    */zamo-wine.*)
      if [ -d "$old" ]; then
        (wine_environment "$old" && wineserver -k) >/dev/null 2>&1 || true
        rm -rf "$old"
      fi ;;
  esac
  rm -f "$state"
}

case "$action" in
  setup)
    remove_run  # what an interrupted run left behind
    mkdir -p "$(dirname "$state")"
    run=$(mktemp -d "${TMPDIR:-/tmp}/zamo-wine.XXXXXX")
    echo "$run" > "$state"
    wine_environment "$run"
    mkdir "$run/temp"
    echo "wine-test: making the prefix $WINEPREFIX"
    wineboot --init
    temp=$(winepath -w "$run/temp")
    wine reg add 'HKCU\Environment' /v TEMP /t REG_SZ /d "$temp" /f >/dev/null
    wine reg add 'HKCU\Environment' /v TMP /t REG_SZ /d "$temp" /f >/dev/null
    printf "wine-test: ready, temporary files in %s\n" "$temp"
    ;;
  run)
    [ -f "$state" ] || { echo "wine-test: no prefix; run the test wine_prefix_setup first" >&2; exit 1; }
    run=$(cat "$state")
    wine_environment "$run"
    output=$(mktemp "$run/output.XXXXXX")
    status=0
    wine "$@" > "$output" 2>&1 || status=$?
    # The console's text mode writes "\r\n" for each "\n": fold it back.
    sed 's/\r$//' "$output"
    rm -f "$output"
    exit $status
    ;;
  run-apart)
    [ -f "$state" ] || { echo "wine-test: no prefix; run the test wine_prefix_setup first" >&2; exit 1; }
    [ $# -ge 3 ] || { echo "usage: $0 run-apart <state file> <out file> <err file> <program> [args]" >&2; exit 2; }
    run=$(cat "$state")
    wine_environment "$run"
    out=$1 err=$2
    shift 2
    status=0
    wine "$@" > "$out.wine" 2> "$err.wine" || status=$?
    sed 's/\r$//' "$out.wine" > "$out"
    sed 's/\r$//' "$err.wine" > "$err"
    rm -f "$out.wine" "$err.wine"
    exit $status
    ;;
  cleanup)
    remove_run
    ;;
  *)
    echo "wine-test: unknown action $action" >&2
    exit 2
    ;;
esac

#!/bin/sh
# wine-on-display.sh WINE_TEST STATE PROGRAM ARGS...: runs a Windows program
# under Wine on the display this runs on (under-xvfb.sh's), in a Wine prefix
# of its own that lives as long as the program. The test run's shared prefix
# is headless: its Wine desktop, started by whichever program came first
# without a display, makes no window for any later one.
set -e
wine_test=$1
state=$2
shift 2
ZAMO_WINE_KEEP_DISPLAY=1
export ZAMO_WINE_KEEP_DISPLAY
sh "$wine_test" setup "$state" > /dev/null
status=0
sh "$wine_test" run "$state" "$@" || status=$?
sh "$wine_test" cleanup "$state"
exit $status

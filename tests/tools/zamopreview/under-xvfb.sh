#!/bin/sh
# under-xvfb.sh XVFB_RUN PROGRAM ARGS...: runs the program under a virtual
# display of its own. xvfb-run -a takes the first free server number from 99
# on, and two runs that start together (other test runs on the machine) may
# both take it; this run starts its search at a number of its own.
xvfb_run=$1
shift
exec "$xvfb_run" -a -n $((100 + $$ % 800)) "$@"

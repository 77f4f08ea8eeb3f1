#!/bin/sh
# Runs a link command with its standard output kept in a file (what the linker says
# about the program, for the page's test).
#   record_link_output.sh OUT COMMAND [ARGUMENT...]
out=$1
shift
"$@" > "$out"

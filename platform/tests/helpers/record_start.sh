#!/bin/sh
# Test program of the stand-in: records that it ran in the world file
# C:\started.log, one line "<its name>|<host working folder>|<arguments>",
# written after a short pause, so that a caller that does not wait for it
# to end finds no line yet.
sleep 0.2
printf '%s|%s|%s\n' "$(basename "$0")" "$(pwd -P)" "$*" >> "$STANDIN_ROOT/drives/c/started.log"

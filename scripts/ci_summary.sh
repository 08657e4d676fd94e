#!/usr/bin/env bash
# What a CI run cost, printed at its end: the build's and the tests' wall
# and CPU time, the ten slowest ctest entries and the ten slowest compile
# units.
#
#   bash scripts/ci_summary.sh BUILD_DIR TIMES_FILE CTEST_LOG
#
# TIMES_FILE holds one line a phase, "NAME WALL USER SYSTEM" in seconds
# (what .ci/run measured); CTEST_LOG is ctest's output of the run. The
# compile units are read from BUILD_DIR/.ninja_log (the last entry of each
# output: on a clean clone, this run's). The lists are cut by awk, which
# reads its whole input, rather than head, whose early exit would end sort
# with SIGPIPE and, under pipefail, fail the summary.
set -euo pipefail
dir="$1"
times="$2"
log="$3"

echo
echo "==== CI timing summary ===="
echo "Time by phase (seconds; CPU = user + system of the phase's processes):"
awk '{ printf "  %-8s wall %8.1f   CPU %8.1f   (user %.1f, system %.1f)\n", $1, $2, $3 + $4, $3, $4;
       w += $2; c += $3 + $4 }
     END { printf "  %-8s wall %8.1f   CPU %8.1f\n", "total", w, c }' "$times"

echo "Ten slowest tests (seconds; a GoogleTest program's entry is one suite, PROGRAM:SUITE):"
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' "$log" |
  sort -rn | awk 'NR <= 10 { printf "  %8.2f  %s\n", $1, $2 }'
count=$(grep -c '^ *[0-9]*/[0-9]* Test *#' "$log" || true)
echo "  ($count ctest entries run)"

if [ -f "$dir/.ninja_log" ]; then
  echo "Ten slowest build steps (seconds of wall time each, under the run's parallel load):"
  awk -F'\t' '!/^#/ { t[$4] = ($2 - $1) / 1000 } END { for (o in t) printf "%.1f %s\n", t[o], o }' \
    "$dir/.ninja_log" | sort -rn | awk 'NR <= 10 { printf "  %8.1f  %s\n", $1, $2 }'
  steps=$(awk -F'\t' '!/^#/ { seen[$4] = 1 } END { print length(seen) }' "$dir/.ninja_log")
  echo "  ($steps build steps in the log)"
fi

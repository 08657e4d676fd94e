#!/usr/bin/env bash
# Instruction counts of the print path, counted by callgrind so that they
# do not depend on the machine's load: a whole process that prints one
# standard page (DLL load, settings, job header, the page, teardown), one
# that prints eleven, and from the two the cost of one more standard page.
#   bash bench/print_instructions.sh [BUILD_DIR] [MODE...]
# BUILD_DIR defaults to build; MODE is vector (the default), glyphs, raster
# or mono.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${TPLX_BUILD_DIR:-build}}"
shift || true
modes=("$@")
[ "${#modes[@]}" -gt 0 ] || modes=(vector)
bin="$build/bin"
command -v valgrind >/dev/null || { echo "print_instructions.sh: valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }
[ -x "$bin/tplxbench" ] || { echo "print_instructions.sh: $bin/tplxbench is missing; build with -DTPLX_BENCH=ON" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export STANDIN_ROOT="$work/world"
"$bin/tplxbench" print-setup "$work/world"
# A first print outside callgrind leaves the description's cache beside
# the data file, as on a printer in use.
"$bin/tplxbench" print "$work/world" vector 1 >/dev/null

count() {
  local out
  out="$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null)" || {
    echo "print_instructions.sh: failed: $*" >&2
    echo "$out" >&2
    exit 1
  }
  echo "$out" | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
row() { printf '%-52s %16s\n' "$1" "$(printf "%'d" "$2" 2>/dev/null || echo "$2")"; }

for mode in "${modes[@]}"; do
  one="$(count "$bin/tplxbench" print "$work/world" "$mode" 1)"
  eleven="$(count "$bin/tplxbench" print "$work/world" "$mode" 11)"
  row "$mode: process printing 1 standard page" "$one"
  row "$mode: process printing 11 standard pages" "$eleven"
  row "$mode: one more standard page ((11 - 1) / 10)" "$(((eleven - one) / 10))"
done

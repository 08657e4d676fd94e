#!/usr/bin/env bash
# Instruction counts of the settings library's slow paths, counted by
# callgrind so that they do not depend on the machine's load: compiling
# the sample data file and generated ones at half and full size, loading
# the generated description from its .BCS cache in a fresh process, and a
# whole `tplxhost demo` with a warm cache. Each figure is a whole process,
# start to exit.
#   bash bench/instructions.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${TPLX_BUILD_DIR:-build}}"
bin="$build/bin"
for tool in valgrind; do
  command -v "$tool" >/dev/null || { echo "instructions.sh: $tool is not installed (apt-get install valgrind)" >&2; exit 1; }
done
for program in tplxbench tplxhost; do
  [ -x "$bin/$program" ] || { echo "instructions.sh: $bin/$program is missing; build with -DTPLX_BENCH=ON" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Instructions of one command under callgrind.
count() {
  local out
  out="$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null)" || {
    echo "instructions.sh: failed: $*" >&2
    echo "$out" >&2
    exit 1
  }
  echo "$out" | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

row() { printf '%-44s %14s\n' "$1" "$(printf "%'d" "$2" 2>/dev/null || echo "$2")"; }

"$bin/tplxbench" generate --seed 1 --scale 0.5 "$work/half.xpd"
"$bin/tplxbench" generate --seed 1 --scale 1 "$work/large.xpd"
echo
row "process start and exit (tplxbench, no work)" "$(count "$bin/tplxbench" idle)"
row "compile sample data file" "$(count "$bin/tplxbench" compile data/ZTAEE1.XPD)"
row "compile generated, half size" "$(count "$bin/tplxbench" compile "$work/half.xpd")"
full="$(count "$bin/tplxbench" compile "$work/large.xpd")"
row "compile generated, full size" "$full"

# The first load compiles and writes the cache; the counted one reads it.
export STANDIN_ROOT="$work/world"
"$bin/tplxbench" setup "$work/bcs-world" "$work/large.xpd" >/dev/null
"$bin/tplxbench" load "$work/bcs-world" | grep -q "from the .BCS cache" || {
  echo "instructions.sh: the generated description did not load from its cache" >&2
  exit 1
}
load="$(count "$bin/tplxbench" load "$work/bcs-world")"
row "load generated from .BCS, fresh process" "$load"
echo "    (compile / load = $((full / (load > 0 ? load : 1))))"

"$bin/tplxhost" demo >/dev/null
row "tplxhost demo, warm cache" "$(count "$bin/tplxhost" demo)"

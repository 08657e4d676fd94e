#!/usr/bin/env bash
# Instruction counts of the settings library's slow paths, counted by
# callgrind so that they do not depend on the machine's load: compiling
# the sample data file and generated ones at a quarter, half and full size,
# loading the generated description from its .BCS cache in a fresh
# process, and a whole `tplxhost demo` with a warm cache. Each figure is a
# whole process, start to exit (the cache load is also given net of the
# world's set-up, against the compile's work net of the process start, and
# the demo net of the process start), and those with a target are shown
# beside it; the script exits with status 1 when one misses its target.
# The targets are for the build the README's commands make (RelWithDebInfo,
# g++): the script builds tplxbench and the demo's programs in BUILD_DIR
# first (a new folder is configured as that build) and names the build the
# figures are of.
#   bash bench/instructions.sh [BUILD_DIR]     (default: build)
# bench/peer_instructions.sh sets the compile beside a PPD parser.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${TPLX_BUILD_DIR:-build}}"
bin="$build/bin"
for tool in valgrind; do
  command -v "$tool" >/dev/null || { echo "instructions.sh: $tool is not installed (apt-get install valgrind)" >&2; exit 1; }
done
source bench/bench_build.sh
bench_build instructions.sh "$build"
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

number() { printf "%'d" "$1" 2>/dev/null || echo "$1"; }
missed=0
# row LABEL FIGURE [TARGET]: the figure, and against a target "ok" or "MISSED".
row() {
  local verdict=""
  if [ -n "${3:-}" ]; then
    if [ "$2" -le "$3" ]; then verdict="ok (at most $(number "$3"))"; else
      verdict="MISSED (at most $(number "$3"))"
      missed=1
    fi
  fi
  printf '%-46s %14s  %s\n' "$1" "$(number "$2")" "$verdict"
}

for scale in 0.25 0.5 1; do
  "$bin/tplxbench" generate --seed 1 --scale "$scale" "$work/gen-$scale.xpd"
  # The generator writes only statements the compiler takes.
  "$bin/tplxbench" compile "$work/gen-$scale.xpd" >/dev/null || {
    echo "instructions.sh: the generated file at scale $scale has rejected statements" >&2
    exit 1
  }
done
echo
idle="$(count "$bin/tplxbench" idle)"
row "process start and exit (tplxbench, no work)" "$idle"
row "compile sample data file" "$(count "$bin/tplxbench" compile data/ZTAEE1.XPD)"
row "compile generated, quarter size" "$(count "$bin/tplxbench" compile "$work/gen-0.25.xpd")"
half="$(count "$bin/tplxbench" compile "$work/gen-0.5.xpd")"
row "compile generated, half size" "$half"
full="$(count "$bin/tplxbench" compile "$work/gen-1.xpd")"
row "compile generated, full size" "$full" 160000000
# Linear growth: the full size's work (net of the process start) per byte
# at most 10 % above the half size's.
half_bytes="$(stat -c %s "$work/gen-0.5.xpd")"
full_bytes="$(stat -c %s "$work/gen-1.xpd")"
row "compile per byte, full over half size, %" \
  "$(((full - idle) * 100 * half_bytes / ((half - idle) * full_bytes)))" 110

# The first load compiles and writes the cache; the counted one reads it.
export STANDIN_ROOT="$work/world"
"$bin/tplxbench" setup "$work/bcs-world" "$work/gen-1.xpd" >/dev/null
"$bin/tplxbench" load "$work/bcs-world" | grep -q "from the .BCS cache" || {
  echo "instructions.sh: the generated description did not load from its cache" >&2
  exit 1
}
load="$(count "$bin/tplxbench" load "$work/bcs-world")"
row "load generated from .BCS, fresh process" "$load"
# The load and the compile are set side by side by the work each does: the
# compile net of the process start (the idle row), the load net of a
# process that starts, opens the world and the printer and makes the
# context as the load does, and loads nothing.
opened="$(count "$bin/tplxbench" open "$work/bcs-world")"
row "world and printer opened, no load" "$opened"
load_work=$((load - opened))
compile_work=$((full - idle))
row "load from .BCS, net of the world's set-up" "$load_work" "$((compile_work / 20))"
echo "    (compile / load, each net = $((compile_work / (load_work > 0 ? load_work : 1))); the target is 1/20 of the full compile)"

"$bin/tplxhost" demo >/dev/null
# Warm means the files the first demo wrote have settled: the stand-in reads
# again (and compares) a printer-data or ini file changed within the last
# 2 s on every call, so that another process's fresh write is always seen;
# counted right after the first demo, the same run costs 1 M more.
sleep 2.5
demo="$(count "$bin/tplxhost" demo)"
row "tplxhost demo, warm cache" "$demo"
# The target is the demo's own work: a process's start (the dynamic loader,
# the C library and the shared libraries the programs link) is not, and
# it differs by system: 2.2 M when the targets were set (bench/README.md),
# 2.5 M in later runs, which a whole-process target counted against the
# demo.
row "tplxhost demo, warm, net of the process start" "$((demo - idle))" 5800000
exit "$missed"

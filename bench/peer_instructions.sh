#!/usr/bin/env bash
# The driver side by side with the programs a user would otherwise pick,
# each counted by callgrind in one run (instructions of whole processes, so
# the counts do not depend on the machine's load):
# - the standard page: printed by the driver (tplxbench print, as
#   bench/print_instructions.sh counts it) and rendered by Ghostscript from
#   the same page written as PostScript (tplxbench ps): colour raster
#   against ppmraw, monochrome raster against pbmraw, each as the whole
#   process of one page and as each further page (a document of two pages
#   less one of one page, which leaves out what a process pays once); a
#   further blank colour page against a further drawn one; and a further
#   vector page against a further page of pxlcolor, all at 600 dpi;
# - the full-page image (a 97 MB BMP printed in vector mode) against
#   Ghostscript rendering the same image as PostScript: CPU time and page
#   faults of the whole processes (GNU time, outside callgrind);
# - description parsing: the sample and the generated description compiled
#   (tplxbench compile) against libcups's ppdOpenFile on the same
#   description as a PPD file of its shape (tplxbench ppd), at several
#   sizes, and the load from the .BCS cache against the compile. Both sides
#   are given net of their process's start (a run that does nothing); the
#   load net of a run that opens the world and the printer and loads
#   nothing.
# Every row shows the driver's figure, the peer's, the share in percent and
# the target share.
# Ghostscript and libcups's headers are installed with apt-get where they
# are missing (as root). Exits with status 1 when a ratio misses its target.
# The script builds tplxbench and the demo's programs in BUILD_DIR first (a
# new folder is configured as the README's build, RelWithDebInfo) and names
# the build the figures are of.
#   bash bench/peer_instructions.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${TPLX_BUILD_DIR:-build}}"
bin="$build/bin"
command -v valgrind >/dev/null || { echo "peer_instructions.sh: valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }
source bench/bench_build.sh
bench_build peer_instructions.sh "$build"
install_missing() {
  local missing=()
  command -v gs >/dev/null || missing+=(ghostscript)
  [ -f /usr/include/cups/ppd.h ] || missing+=(libcups2-dev)
  command -v cc >/dev/null || missing+=(gcc)
  [ -x /usr/bin/time ] || missing+=(time)
  [ "${#missing[@]}" -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "peer_instructions.sh: install ${missing[*]} first" >&2
    exit 1
  fi
  apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}
install_missing

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export STANDIN_ROOT="$work/world"
"$bin/tplxbench" print-setup "$work/world"
"$bin/tplxbench" print "$work/world" vector 1 >/dev/null
cc -O2 -o "$work/ppd_open" bench/peer/ppd_open.c -lcups -Wno-deprecated-declarations

count() {
  local out
  out="$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null)" || {
    echo "peer_instructions.sh: failed: $*" >&2
    echo "$out" >&2
    exit 1
  }
  echo "$out" | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}
number() { printf "%'d" "$1" 2>/dev/null || echo "$1"; }
missed=0
# row LABEL DRIVER PEER TARGET_PERCENT: both counts and the driver's share
# of the peer's in percent (to a tenth), against the target share; the
# verdict compares the counts exactly.
row() {
  local tenths=$(($2 * 1000 / $3)) verdict
  if [ $(($2 * 100)) -le $(($3 * $4)) ]; then verdict="ok"; else
    verdict="MISSED"
    missed=1
  fi
  printf '%-58s %15s %15s %5s%%  %s (at most %s%%)\n' "$1" "$(number "$2")" "$(number "$3")" \
    "$((tenths / 10)).$((tenths % 10))" "$verdict" "$4"
}
printf '%-58s %15s %15s %6s\n' "measure" "driver" "peer" "ratio"

gs_count() {
  local device="$1" file="$2"
  count gs -q -dSAFER -dBATCH -dNOPAUSE -r600 -dDEVICEWIDTHPOINTS=571.32 -dDEVICEHEIGHTPOINTS=817.92 \
    -dFIXEDMEDIA -sDEVICE="$device" -sOutputFile=/dev/null "$file"
}
"$bin/tplxbench" ps 1 "$work/page1.ps"
"$bin/tplxbench" ps 11 "$work/page11.ps"
"$bin/tplxbench" ps 2 "$work/page2.ps"
# A raster page: the whole process of one page, and each further page as
# the difference of a document of two pages and one of one page, for the
# driver and for Ghostscript on the same pages.
raster_rows() {
  local label="$1" mode="$2" device="$3"
  local one two gs_one gs_two
  one="$(count "$bin/tplxbench" print "$work/world" "$mode" 1)"
  two="$(count "$bin/tplxbench" print "$work/world" "$mode" 2)"
  gs_one="$(gs_count "$device" "$work/page1.ps")"
  gs_two="$(gs_count "$device" "$work/page2.ps")"
  row "$label raster page, whole process, vs $device" "$one" "$gs_one" 100
  row "each further $label raster page (2 - 1) vs $device" "$((two - one))" "$((gs_two - gs_one))" 100
  further=$((two - one))
}
raster_rows colour raster ppmraw
colour_further="$further"
raster_rows mono mono pbmraw
blank_one="$(count "$bin/tplxbench" print "$work/world" blank 1)"
blank_two="$(count "$bin/tplxbench" print "$work/world" blank 2)"
row "each further blank colour page vs a drawn one" "$((blank_two - blank_one))" "$colour_further" 25
driver_one="$(count "$bin/tplxbench" print "$work/world" vector 1)"
driver_eleven="$(count "$bin/tplxbench" print "$work/world" vector 11)"
peer_one="$(gs_count pxlcolor "$work/page1.ps")"
peer_eleven="$(gs_count pxlcolor "$work/page11.ps")"
row "further vector page vs pxlcolor" "$(((driver_eleven - driver_one) / 10))" "$(((peer_eleven - peer_one) / 10))" 50

# The full-page image (4,761 x 6,816 pixels, a 97 MB BMP) printed in vector
# mode, against Ghostscript rendering the same image as a PostScript page
# at 600 dpi: CPU time (user and system) and page faults of each whole
# process, outside callgrind.
"$bin/tplxbench" bmp "$work/full.bmp" 4761 6816
"$bin/tplxbench" ps-image "$work/full.bmp" "$work/full.ps"
# usage COMMAND...: "CPU-milliseconds page-faults" of the process.
usage() {
  /usr/bin/time -o "$work/time.txt" -f "%U %S %F %R" "$@" >/dev/null 2>&1 || {
    echo "peer_instructions.sh: failed: $*" >&2
    exit 1
  }
  awk '{ printf "%d %d\n", ($1 + $2) * 1000, $3 + $4 }' "$work/time.txt"
}
read -r driver_cpu driver_faults < <(usage "$bin/tplxbench" print-image "$work/world" "$work/full.bmp")
rm -f "$work"/world/spool/out/job-*.tplx
read -r gs_cpu gs_faults < <(usage gs -q -dSAFER -dBATCH -dNOPAUSE -r600 -dDEVICEWIDTHPOINTS=571.32 \
  -dDEVICEHEIGHTPOINTS=817.92 -dFIXEDMEDIA -sDEVICE=ppmraw -sOutputFile=/dev/null "$work/full.ps")
row "full-page image, CPU ms, vs Ghostscript ppmraw" "$driver_cpu" "$gs_cpu" 200
# The image read once: page faults about the BMP's own 4 KB pages, where
# each copy of the image would add as many again (Ghostscript reads its
# PostScript in small pieces; its count is shown for comparison).
bmp_pages=$(($(stat -c %s "$work/full.bmp") / 4096))
row "full-page image, page faults, vs the BMP's 4 KB pages" "$driver_faults" "$bmp_pages" 110
printf '%-58s %15s\n' "    (Ghostscript's page faults on the PostScript page)" "$(number "$gs_faults")"
rm -f "$work/full.bmp" "$work/full.ps"

driver_idle="$(count "$bin/tplxbench" idle)"
peer_idle="$(count "$work/ppd_open" -)"
# The sample description, then a twentieth, a quarter, half and all of the
# item names; then all of them with 4 and 16 times the choices, as the
# item-name table holds no more items. The compile is at most libcups's
# parse at every size and at most half of it from 600 items up; the load
# of the compiled description from its .BCS cache at least 20 times
# cheaper than the compile at the smallest and the largest size (the
# compile net of its process's start, the load net of a process that opens
# the world and the printer as the load does and loads nothing).
"$bin/tplxbench" ppd data/ZTAEE1.XPD "$work/sample.ppd"
"$work/ppd_open" "$work/sample.ppd" >/dev/null
row "compile vs ppdOpenFile, sample description" "$(($(count "$bin/tplxbench" compile data/ZTAEE1.XPD) - driver_idle))" \
  "$(($(count "$work/ppd_open" "$work/sample.ppd") - peer_idle))" 100
for scale in 0.05 0.25 0.5 1 4 16; do
  counts="$("$bin/tplxbench" generate --seed 1 --scale "$scale" "$work/gen.xpd")"
  items="$(echo "$counts" | sed -n 's/.* \([0-9]*\) items, .*/\1/p')"
  sizes="$(echo "$counts" | sed -n 's/.* \([0-9]*\) items, \([0-9]*\) options.*/\1 items, \2 options/p')"
  "$bin/tplxbench" ppd "$work/gen.xpd" "$work/gen.ppd"
  "$work/ppd_open" "$work/gen.ppd" >/dev/null
  compile="$(count "$bin/tplxbench" compile "$work/gen.xpd")"
  parse="$(count "$work/ppd_open" "$work/gen.ppd")"
  target=100
  [ "${items:-0}" -ge 600 ] && target=50
  row "compile vs ppdOpenFile, $sizes" "$((compile - driver_idle))" "$((parse - peer_idle))" "$target"
  if [ "$scale" = 0.05 ] || [ "$scale" = 16 ]; then
    rm -rf "$work/bcs-world"
    STANDIN_ROOT="$work/bcs-world" "$bin/tplxbench" setup "$work/bcs-world" "$work/gen.xpd" >/dev/null
    load="$(STANDIN_ROOT="$work/bcs-world" count "$bin/tplxbench" load "$work/bcs-world")"
    opened="$(STANDIN_ROOT="$work/bcs-world" count "$bin/tplxbench" open "$work/bcs-world")"
    row ".BCS load vs compile, $sizes" "$((load - opened))" "$((compile - driver_idle))" 5
  fi
done
exit "$missed"

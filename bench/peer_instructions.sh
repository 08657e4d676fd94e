#!/usr/bin/env bash
# The driver side by side with the programs a user would otherwise pick,
# each counted by callgrind in one run (instructions of whole processes, so
# the counts do not depend on the machine's load):
# - the standard page: printed by the driver (tplxbench print, as
#   bench/print_instructions.sh counts it) and rendered by Ghostscript from
#   the same page written as PostScript (tplxbench ps): colour raster
#   against ppmraw, monochrome raster against pbmraw, and a further vector
#   page against a further page of pxlcolor, all at 600 dpi;
# - description parsing: the generated description compiled (tplxbench
#   compile) against libcups's ppdOpenFile on the same description as a PPD
#   file of its shape (tplxbench ppd), at several sizes. Both sides are
#   given net of their process's start (a run that does nothing).
# Ghostscript and libcups's headers are installed with apt-get where they
# are missing (as root). Exits with status 1 when a ratio misses its target.
#   bash bench/peer_instructions.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${TPLX_BUILD_DIR:-build}}"
bin="$build/bin"
command -v valgrind >/dev/null || { echo "peer_instructions.sh: valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }
[ -x "$bin/tplxbench" ] || { echo "peer_instructions.sh: $bin/tplxbench is missing; build with -DTPLX_BENCH=ON" >&2; exit 1; }
install_missing() {
  local missing=()
  command -v gs >/dev/null || missing+=(ghostscript)
  [ -f /usr/include/cups/ppd.h ] || missing+=(libcups2-dev)
  command -v cc >/dev/null || missing+=(gcc)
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
# of the peer's in percent, against the target share.
row() {
  local share=$(($2 * 100 / $3)) verdict
  if [ "$share" -le "$4" ]; then verdict="ok"; else
    verdict="MISSED"
    missed=1
  fi
  printf '%-58s %15s %15s %5s%%  %s (at most %s%%)\n' "$1" "$(number "$2")" "$(number "$3")" "$share" "$verdict" "$4"
}
printf '%-58s %15s %15s %6s\n' "measure" "driver" "peer" "ratio"

gs_count() {
  local device="$1" file="$2"
  count gs -q -dSAFER -dBATCH -dNOPAUSE -r600 -dDEVICEWIDTHPOINTS=571.32 -dDEVICEHEIGHTPOINTS=817.92 \
    -dFIXEDMEDIA -sDEVICE="$device" -sOutputFile=/dev/null "$file"
}
"$bin/tplxbench" ps 1 "$work/page1.ps"
"$bin/tplxbench" ps 11 "$work/page11.ps"
row "colour raster page vs ppmraw" "$(count "$bin/tplxbench" print "$work/world" raster 1)" \
  "$(gs_count ppmraw "$work/page1.ps")" 100
row "mono raster page vs pbmraw" "$(count "$bin/tplxbench" print "$work/world" mono 1)" \
  "$(gs_count pbmraw "$work/page1.ps")" 100
driver_one="$(count "$bin/tplxbench" print "$work/world" vector 1)"
driver_eleven="$(count "$bin/tplxbench" print "$work/world" vector 11)"
peer_one="$(gs_count pxlcolor "$work/page1.ps")"
peer_eleven="$(gs_count pxlcolor "$work/page11.ps")"
row "further vector page vs pxlcolor" "$(((driver_eleven - driver_one) / 10))" "$(((peer_eleven - peer_one) / 10))" 50

driver_idle="$(count "$bin/tplxbench" idle)"
peer_idle="$(count "$work/ppd_open" -)"
# A quarter, half and all of the item names; then all of them with 4 and
# 16 times the choices, as the item-name table holds no more items.
for scale in 0.25 0.5 1 4 16; do
  sizes="$("$bin/tplxbench" generate --seed 1 --scale "$scale" "$work/gen.xpd" |
    sed -n 's/.* \([0-9]*\) items, \([0-9]*\) options.*/\1 items, \2 options/p')"
  "$bin/tplxbench" ppd "$work/gen.xpd" "$work/gen.ppd"
  "$work/ppd_open" "$work/gen.ppd" >/dev/null
  compile="$(count "$bin/tplxbench" compile "$work/gen.xpd")"
  parse="$(count "$work/ppd_open" "$work/gen.ppd")"
  row "compile vs ppdOpenFile, $sizes" "$((compile - driver_idle))" "$((parse - peer_idle))" 50
done
exit "$missed"

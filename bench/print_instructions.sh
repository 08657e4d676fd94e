#!/usr/bin/env bash
# Instruction counts of the print path, counted by callgrind so that they
# do not depend on the machine's load, each beside its target; the script
# exits with status 1 when a figure misses its target.
#   bash bench/print_instructions.sh [BUILD_DIR] [CASE...]
# BUILD_DIR defaults to build. Cases (default: vector raster mono image
# memory):
#   vector, glyphs  a process printing 1 standard page, one printing 11, and
#                   from the two the cost of one more page (font-text
#                   method, glyph-download method)
#   raster, mono    a process printing 1 standard page in raster mode, in
#                   colour (24-bit bands) and monochrome (1-bit bands)
#   image           one page that is a 600-dpi 24-bit page image, printed in
#                   vector mode at a sixteenth and a quarter of the full
#                   page's pixels: instructions per stream byte over the cost
#                   of reading the BMP, which must not grow with the image
#   image-full      as image, adding the full page (4761 x 6816, a 97 MB
#                   BMP; several minutes under callgrind)
#   memory          what printing adds to the resident set (peak) for
#                   documents of 1, 100 and 1,000 standard pages in vector,
#                   mono and colour raster mode, the output module keeping
#                   no byte (no callgrind; the 1,000 colour raster pages
#                   take several minutes)
# The targets are for the build the README's commands make (RelWithDebInfo,
# g++; the sanitizer build is many times slower and counts its checks):
# the script builds tplxbench and the demo's programs in BUILD_DIR first (a
# new folder is configured as that build) and names the build the figures
# are of.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${TPLX_BUILD_DIR:-build}}"
shift || true
cases=("$@")
[ "${#cases[@]}" -gt 0 ] || cases=(vector raster mono image memory)
bin="$build/bin"
command -v valgrind >/dev/null || { echo "print_instructions.sh: valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }
source bench/bench_build.sh
bench_build print_instructions.sh "$build"

# Targets. The raster pages' are the instructions Ghostscript spends on
# the same page written as PostScript (its ppmraw and pbmraw devices), a
# further vector page's half of what it spends on a further page of its
# pxlcolor stream (25.4 M); bench/peer_instructions.sh measures them.
raster_target=695000000
mono_target=555000000
vector_page_target=12700000
image_bytes_target=5        # instructions per stream byte over reading the BMP
image_growth_target=110     # per-byte cost of the larger image, % of the smaller's
memory_growth_target=2048   # kB: 1,000 pages over 1 page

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
number() { printf "%'d" "$1" 2>/dev/null || echo "$1"; }
missed=0
# row LABEL FIGURE [TARGET [UNIT]]: the figure, and against a target "ok" or
# "MISSED".
row() {
  local verdict=""
  if [ -n "${3:-}" ]; then
    if [ "$2" -le "$3" ]; then verdict="ok (at most $(number "$3")${4:-})"; else
      verdict="MISSED (at most $(number "$3")${4:-})"
      missed=1
    fi
  fi
  printf '%-58s %16s%s  %s\n' "$1" "$(number "$2")" "${4:-}" "$verdict"
}

image_case() {
  local label="$1" width="$2" height="$3"
  local bmp="$work/page-$width.bmp"
  "$bin/tplxbench" bmp "$bmp" "$width" "$height"
  local bytes
  bytes="$("$bin/tplxbench" print-image "$work/world" "$bmp" | sed -n 's/^[0-9]* page(s), \([0-9]*\) bytes.*/\1/p')"
  local read print
  read="$(count "$bin/tplxbench" read-image "$bmp")"
  print="$(count "$bin/tplxbench" print-image "$work/world" "$bmp")"
  rm -f "$bmp" "$work"/world/spool/out/job-*.tplx
  row "image $label ${width}x$height: process reading the BMP" "$read"
  row "image $label: process printing it ($(number "$bytes") stream bytes)" "$print"
  local per=$(((print - read) * 100 / bytes))
  row "image $label: instructions per stream byte, x100" "$per" "$((image_bytes_target * 100))"
  image_per+=("$per")
}

image_per=()
for case in "${cases[@]}"; do
  case "$case" in
    vector | glyphs)
      one="$(count "$bin/tplxbench" print "$work/world" "$case" 1)"
      eleven="$(count "$bin/tplxbench" print "$work/world" "$case" 11)"
      row "$case: process printing 1 standard page" "$one"
      row "$case: process printing 11 standard pages" "$eleven"
      if [ "$case" = vector ]; then
        row "$case: one more standard page ((11 - 1) / 10)" "$(((eleven - one) / 10))" "$vector_page_target"
      else
        row "$case: one more standard page ((11 - 1) / 10)" "$(((eleven - one) / 10))"
      fi
      ;;
    raster) row "raster: process printing 1 standard page, colour" "$(count "$bin/tplxbench" print "$work/world" raster 1)" "$raster_target" ;;
    mono) row "mono: process printing 1 standard page, monochrome" "$(count "$bin/tplxbench" print "$work/world" mono 1)" "$mono_target" ;;
    image | image-full)
      image_per=()
      image_case "1/16" 1190 1704
      image_case "1/4" 2380 3408
      [ "$case" = image-full ] && image_case "full" 4761 6816
      last=$((${#image_per[@]} - 1))
      row "image: per-byte cost of the largest, % of the smallest's" "$((image_per[last] * 100 / image_per[0]))" "$image_growth_target" "%"
      ;;
    memory)
      # The output module keeps no byte (a colour raster page is 101 MB of
      # stream); what printing adds to the resident set must not grow with
      # the pages, in vector mode and in raster mode, mono and colour.
      for mode in vector mono raster; do
        declare -A added=()
        for pages in 1 100 1000; do
          added[$pages]="$("$bin/tplxbench" print-discard "$work/world" "$mode" "$pages" | sed -n 's/.*resident set added by printing \([0-9]*\) kB.*/\1/p')"
          rm -f "$work"/world/spool/out/job-*.tplx
          row "memory, $mode: resident set added printing $pages page(s)" "${added[$pages]}" "" " kB"
        done
        row "memory, $mode: 1,000 pages over 1 page" "$((added[1000] - added[1]))" "$memory_growth_target" " kB"
      done
      ;;
    *) echo "print_instructions.sh: unknown case $case" >&2; exit 2 ;;
  esac
done
exit "$missed"

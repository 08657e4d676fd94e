#!/usr/bin/env bash
# Time and memory of drawing print streams into page pictures: documents of
# 1, 10 and 100 pages (each an A4 page of a line of 64-point text and a
# filled bar, printed by the sample printer at its 600 dpi) drawn by
# tplxinspect --render at the stream's resolution and at --dpi 100. Each
# row gives the CPU time (user and system) per page, the wall time per page
# and the peak resident set of the whole tplxinspect process, which must
# not grow with the pages.
#   bash bench/render_pages.sh [BUILD_DIR] [PAGES...]
# BUILD_DIR defaults to build; PAGES to 1 10 100. What it runs is built
# in BUILD_DIR first (bench/bench_build.sh). Use a build without the
# sanitizers (they make it many times slower and hold more).
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-${TPLX_BUILD_DIR:-build}}"
shift || true
counts=("$@")
[ "${#counts[@]}" -gt 0 ] || counts=(1 10 100)
bin="$build/bin"
source bench/bench_build.sh
bench_build render_pages.sh "$build"
[ -x /usr/bin/time ] || { echo "render_pages.sh: /usr/bin/time is not installed (apt-get install time)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export STANDIN_ROOT="$work/world"
"$bin/tplxhost" demo >/dev/null

# stream N: the document of N pages, printed into $work/stream-N.tplx.
stream() {
  local pages="$1" script="$work/render-$1.script"
  cat > "$script" <<EOF
document "Render bench"
devmode papersize 9
repeat $pages
  page
    font size 533
    text 300 900 "A line of 64-point text"
    brush solid #1F4E79
    fill 300 1100 4400 1300
  endpage
endrepeat
EOF
  "$bin/tplxhost" print --printer "TPLX Sample" --script "$script" --out "$work/stream-$pages.tplx" >/dev/null
}

printf '%-56s %14s %14s %12s\n' "run" "CPU s a page" "wall s a page" "peak RSS"
for pages in "${counts[@]}"; do
  stream "$pages"
  for dpi in "" 100; do
    if [ -n "$dpi" ]; then resolution="--dpi $dpi"; else resolution="the stream's resolution"; fi
    label="render $pages page(s) at 600 dpi, $resolution"
    rm -rf "$work/pages"
    set +e
    measured="$(/usr/bin/time -f '%U %S %e %M' "$bin/tplxinspect" --render "$work/pages" ${dpi:+--dpi "$dpi"} \
      "$work/stream-$pages.tplx" 2>&1 >/dev/null | tail -n 1)"
    status=$?
    set -e
    drawn="$(ls "$work/pages" | grep -c '^page-[0-9]*\.png$' || true)"
    if [ "$status" -ne 0 ] || [ "$drawn" -ne "$pages" ]; then
      echo "render_pages.sh: $label drew $drawn of $pages pages" >&2
      exit 1
    fi
    read -r user system wall kb <<<"$measured"
    printf '%-56s %14s %14s %9s MB\n' "$label" \
      "$(echo "($user + $system) / $pages" | bc -l | xargs printf '%.3f')" \
      "$(echo "$wall / $pages" | bc -l | xargs printf '%.3f')" "$((kb / 1024))"
  done
done

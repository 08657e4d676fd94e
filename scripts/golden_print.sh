#!/usr/bin/env bash
# The print streams kept in tests/golden/, each as the inspector's decoded
# listing (NAME.txt) and the SHA-256 of its bytes (NAME.sha256):
# - the sample documents: data/samples/two_pages.script (sample_print) and
#   data/samples/glyph_pages.script (glyph_pages: text in the
#   glyph-download method, listed with its glyphs drawn), printed by
#   `tplxhost print` on the demo's printer "TPLX Sample" of a fresh world
#   (the world's default user, code page 1252 and language 1033, the clock
#   frozen at 2026-01-02T09:30:00);
# - the golden documents, the page scripts tests/golden/*.script printed
#   through the built rendering DLL by golden_documents_tests in a world
#   the test fixes: machine GOLDEN-PC, user golden, code page 1252 at UTC,
#   the clock frozen at 2026-01-02T09:30:00, printer "TPLX Golden" of the
#   sample data file;
# - the pages of the driver tests: the blit tests' image page (image_page)
#   and the banding tests' colour and monochrome pages (band_page_*).
#
#   bash scripts/golden_print.sh [--write] [--sample] [BIN_DIR]
#
# Without --write the streams printed now are compared with the files, and
# a difference shows the first differing lines of the listing. With
# --write every golden file is written anew from the streams printed now;
# review their decoded diff as code before committing it (a stream changes
# whenever a block or record of it changes). --sample takes the sample
# documents alone. BIN_DIR defaults to build/bin, whose missing programs
# (after bash scripts/demo.sh: the golden documents' and the driver tests)
# are built first by scripts/build.sh; another BIN_DIR must hold them.
set -euo pipefail
cd "$(dirname "$0")/.."
write=0
sample_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --write) write=1; shift ;;
    --sample) sample_only=1; shift ;;
    -h|--help)
      sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
      exit 0 ;;
    -*)
      echo "golden_print.sh: unknown option $1 (bash scripts/golden_print.sh [--write] [--sample] [BIN_DIR])" >&2
      exit 2 ;;
    *) break ;;
  esac
done
if [ $# -gt 1 ]; then
  echo "golden_print.sh: one BIN_DIR at most (bash scripts/golden_print.sh [--write] [--sample] [BIN_DIR])" >&2
  exit 2
fi
bin="${1:-build/bin}"
golden=tests/golden
needed=(tplxhost tplxinspect)
[ "$sample_only" = 1 ] || needed+=(golden_documents_tests driver_tests)
missing=()
for program in "${needed[@]}"; do
  [ -x "$bin/$program" ] || missing+=("$program")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ $# -eq 0 ]; then
    echo "golden_print.sh: building ${missing[*]} first"
    TPLX_BUILD_DIR=build bash scripts/build.sh --quiet "${missing[@]}"
  else
    echo "golden_print.sh: $bin lacks ${missing[*]}; build them first, e.g." >&2
    echo "  cmake --build $(dirname "$bin") --target ${missing[*]}" >&2
    exit 1
  fi
fi
world="$(mktemp -d)"
trap 'rm -rf "$world"' EXIT
export STANDIN_ROOT="$world/world"
# The sample documents' world has a code page and a language of its own,
# whatever the machine or the caller's environment says.
export STANDIN_ACP=1252 STANDIN_LCID=1033

"$bin/tplxhost" demo > "$world/demo.log"

# print NAME SCRIPT [INSPECT OPTIONS]: the stream's listing and digest in
# $world/NAME.txt and $world/NAME.sha256.
print() {
  local name="$1" script="$2"
  shift 2
  "$bin/tplxhost" print --printer "TPLX Sample" --script "$script" \
    --time 2026-01-02T09:30:00 --out "$world/$name.bin" > "$world/$name.log"
  local status=0
  "$bin/tplxinspect" "$@" "$world/$name.bin" > "$world/$name.txt" || status=$?
  if [ "$status" -gt 1 ]; then
    echo "tplxinspect could not read the stream of $script" >&2
    exit 1
  fi
  sha256sum < "$world/$name.bin" | cut -d' ' -f1 > "$world/$name.sha256"
}
print sample_print data/samples/two_pages.script
print glyph_pages data/samples/glyph_pages.script --glyphs

if [ "$write" = 1 ]; then
  mkdir -p "$golden"
  for name in sample_print glyph_pages; do
    cp "$world/$name.txt" "$golden/$name.txt"
    cp "$world/$name.sha256" "$golden/$name.sha256"
    echo "wrote $golden/$name.txt and $golden/$name.sha256"
  done
else
  for name in sample_print glyph_pages; do
    diff -u "$golden/$name.txt" "$world/$name.txt"
    diff -u "$golden/$name.sha256" "$world/$name.sha256"
  done
  echo "the sample documents' streams match $golden"
fi
[ "$sample_only" = 1 ] && exit 0

# The golden documents (golden_documents_tests) and the pages of the driver
# tests, printed in-process; TPLX_WRITE_GOLDEN=1 makes them write their
# files.
run() {
  local program="$1" filter="$2"
  if [ "$write" = 1 ]; then
    TPLX_WRITE_GOLDEN=1 "$bin/$program" --gtest_filter="$filter" --gtest_brief=1 > "$world/tests.log" 2>&1 || {
      cat "$world/tests.log" >&2
      exit 1
    }
  else
    "$bin/$program" --gtest_filter="$filter" --gtest_brief=1
  fi
}
run golden_documents_tests "Documents/GoldenDocuments.*"
run driver_tests "Blits.TheImagePageMatchesItsGolden:Banding.TheBandedPagesMatchTheirGolden"
if [ "$write" = 1 ]; then
  echo "wrote the golden documents and the driver tests' pages in $golden"
else
  echo "the golden documents and the driver tests' pages match $golden"
fi

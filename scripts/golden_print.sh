#!/usr/bin/env bash
# The sample documents' print streams, kept in tests/golden/: prints
# data/samples/two_pages.script and data/samples/glyph_pages.script (text
# in the glyph-download method) on the sample printer of a fresh world
# (the demo's package and printer "TPLX Sample", the world's default user,
# the clock frozen at 2026-01-02T09:30:00) and compares each stream's
# decoded listing (the glyph document's with its glyphs drawn) and the
# SHA-256 of its bytes with tests/golden/sample_print.txt and .sha256,
# and tests/golden/glyph_pages.txt and .sha256.
#
#   bash scripts/golden_print.sh [--write] [BIN_DIR]
#
# BIN_DIR defaults to build/bin. With --write the files are written anew
# from the stream printed now; review their diff as code before committing
# it (the stream changes whenever a block or record of it changes).
set -euo pipefail
cd "$(dirname "$0")/.."
write=0
if [ "${1:-}" = "--write" ]; then
  write=1
  shift
fi
bin="${1:-build/bin}"
golden=tests/golden
world="$(mktemp -d)"
trap 'rm -rf "$world"' EXIT
export STANDIN_ROOT="$world/world"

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
  exit 0
fi
for name in sample_print glyph_pages; do
  diff -u "$golden/$name.txt" "$world/$name.txt"
  diff -u "$golden/$name.sha256" "$world/$name.sha256"
done
echo "the sample documents' streams match $golden"

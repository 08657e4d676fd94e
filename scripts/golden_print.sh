#!/usr/bin/env bash
# The print streams kept in tests/golden/, each as the inspector's decoded
# listing (NAME.txt) and the SHA-256 of its bytes (NAME.sha256):
# - sample_print: data/samples/two_pages.script printed by `tplxhost print`
#   on the demo's printer "TPLX Sample" of a fresh world (the world's
#   default user, the clock frozen at 2026-01-02T09:30:00);
# - the golden documents, the page scripts tests/golden/*.script printed
#   through the built rendering DLL by golden_documents_tests in a
#   world the test fixes: machine GOLDEN-PC, user golden, code page 1252 at
#   UTC, the clock frozen at 2026-01-02T09:30:00, printer "TPLX Golden" of
#   the sample data file;
# - image_page: the image page of the blit tests (Blits).
#
#   bash scripts/golden_print.sh [--write] [--sample] [BIN_DIR]
#
# Without --write the streams printed now are compared with the files, and
# a difference shows the first differing lines of the listing. With
# --write every golden file is written anew from the streams printed now;
# review their decoded diff as code before committing it (a stream changes
# whenever a block or record of it changes). --sample takes the sample
# document alone. BIN_DIR defaults to build/bin.
set -euo pipefail
cd "$(dirname "$0")/.."
write=0
sample_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --write) write=1; shift ;;
    --sample) sample_only=1; shift ;;
    *) break ;;
  esac
done
bin="${1:-build/bin}"
golden=tests/golden
world="$(mktemp -d)"
trap 'rm -rf "$world"' EXIT
export STANDIN_ROOT="$world/world"

"$bin/tplxhost" demo > "$world/demo.log"
"$bin/tplxhost" print --printer "TPLX Sample" --script data/samples/two_pages.script \
  --time 2026-01-02T09:30:00 --out "$world/stream.bin" > "$world/print.log"
status=0
"$bin/tplxinspect" "$world/stream.bin" > "$world/listing.txt" || status=$?
if [ "$status" -gt 1 ]; then
  echo "tplxinspect could not read the stream" >&2
  exit 1
fi
sha256sum < "$world/stream.bin" | cut -d' ' -f1 > "$world/stream.sha256"

if [ "$write" = 1 ]; then
  mkdir -p "$golden"
  cp "$world/listing.txt" "$golden/sample_print.txt"
  cp "$world/stream.sha256" "$golden/sample_print.sha256"
  echo "wrote $golden/sample_print.txt and $golden/sample_print.sha256"
else
  diff -u "$golden/sample_print.txt" "$world/listing.txt"
  diff -u "$golden/sample_print.sha256" "$world/stream.sha256"
  echo "the sample document's stream matches $golden"
fi
[ "$sample_only" = 1 ] && exit 0

# The golden documents (golden_documents_tests) and the image page (a blit
# test of driver_tests), printed in-process; TPLX_WRITE_GOLDEN=1 makes them
# write their files.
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
run driver_tests "Blits.TheImagePageMatchesItsGolden"
if [ "$write" = 1 ]; then
  echo "wrote the golden documents and the image page in $golden"
else
  echo "the golden documents and the image page match $golden"
fi

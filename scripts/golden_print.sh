#!/usr/bin/env bash
# The sample document's print stream, kept in tests/golden/: prints
# data/samples/two_pages.script on the sample printer of a fresh world
# (the demo's package and printer "TPLX Sample", the world's default user,
# the clock frozen at 2026-01-02T09:30:00) and compares the stream's
# decoded listing and the SHA-256 of its bytes with
# tests/golden/sample_print.txt and tests/golden/sample_print.sha256.
#
#   bash scripts/golden_print.sh [--write] [BIN_DIR]
#
# BIN_DIR defaults to build/bin. With --write both files are written anew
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
  exit 0
fi
diff -u "$golden/sample_print.txt" "$world/listing.txt"
diff -u "$golden/sample_print.sha256" "$world/stream.sha256"
echo "the sample document's stream matches $golden"

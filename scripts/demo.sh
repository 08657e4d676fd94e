#!/usr/bin/env bash
# The README's first command: installs what is missing, builds what the
# demo runs (showing the build's progress, its output in build/build.log
# and on screen only when it fails; the test command builds the rest in
# the same folder), runs the demo on the world named by
# STANDIN_ROOT (default: world/ here) and prints the sample document on its
# printer, showing the decoded stream and its summary and drawing its
# pages into out/pages/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --quiet demo_programs
export STANDIN_ROOT="${STANDIN_ROOT:-$PWD/world}"
"${TPLX_BUILD_DIR:-build}/bin/tplxhost" demo
"${TPLX_BUILD_DIR:-build}/bin/tplxhost" print --printer "TPLX Sample" --script data/samples/sample_document.script \
  --show --summary --render out/pages --dpi 100

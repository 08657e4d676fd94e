#!/usr/bin/env bash
# The README's second command, and what CI runs: installs what is missing,
# builds (the same folder and type as the demo, so nothing builds twice)
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
ctest --test-dir "${TPLX_BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"

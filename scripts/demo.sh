#!/usr/bin/env bash
# The README's first command: installs what is missing, builds, and runs
# the demo on the world named by STANDIN_ROOT (default: world/ here).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export STANDIN_ROOT="${STANDIN_ROOT:-$PWD/world}"
"${TPLX_BUILD_DIR:-build}/bin/tplxhost" demo

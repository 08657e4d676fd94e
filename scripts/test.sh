#!/usr/bin/env bash
# Builds everything and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${TPLX_BUILD_DIR:-build}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TPLX_CMAKE_ARGS:-}
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"

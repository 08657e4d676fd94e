#!/usr/bin/env bash
# Installs what a fresh machine lacks (apt-get, through sudo only when not
# root), then configures and builds everything in one build folder and
# type, so that the demo and the tests share one build.
#   TPLX_BUILD_DIR   build folder (default: build)
#   TPLX_BUILD_TYPE  CMake build type (default: RelWithDebInfo)
#   TPLX_CMAKE_ARGS  further CMake arguments (CI: the sanitizers, no benchmarks)
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${TPLX_BUILD_DIR:-build}"
type="${TPLX_BUILD_TYPE:-RelWithDebInfo}"
read -r -a args <<< "${TPLX_CMAKE_ARGS:-}"

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
case " ${TPLX_CMAKE_ARGS:-} " in
  *" -DTPLX_BENCH=OFF "*) ;;
  *) [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev) ;;
esac
if [ ${#need[@]} -gt 0 ]; then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "build.sh: ${need[*]} missing; run as root, or install sudo" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "build.sh: installing ${need[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${args[@]}"
cmake --build "$dir" -j "$(nproc)"

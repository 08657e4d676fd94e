#!/usr/bin/env bash
# Runs one fuzz target with libFuzzer: configures a clang build with the
# sanitizers and coverage on every object (TPLX_FUZZ) in build-fuzz, builds
# the target and lets it mutate its seeds for SECONDS (default 60). New
# inputs go to build-fuzz/fuzz-corpus/TARGET, findings (crash-*, leak-*,
# timeout-*) to build-fuzz/findings/TARGET; the seeds in tests/fuzz/corpus
# are only read. Needs clang and its libFuzzer runtime, which it installs
# with apt-get when they are missing. CI (.ci/run) builds with clang too,
# but without TPLX_FUZZ: there, as in the test command's g++ build, each
# target is a plain program that the test suite runs on its seeds and a
# few hundred seeded mutations.
# The first run of a target builds it first: a clang build of its own of
# the libraries the target uses (about 230 steps; on four cores some
# minutes, longer than the run itself), on every core unless
# TPLX_FUZZ_JOBS says how many. Later runs rebuild only what changed.
#   scripts/fuzz.sh TARGET [SECONDS]      e.g. scripts/fuzz.sh bcs_load_fuzz 60
#   scripts/fuzz.sh --list
set -euo pipefail
cd "$(dirname "$0")/.."
targets=$(sed -n 's/^ *tplx_fuzz_target(\([a-z_]*\) .*/\1/p' tests/fuzz/fuzz.cmake)
if [ "${1:-}" = "--list" ]; then
  echo "$targets"
  exit 0
fi
target="${1:-}"
seconds="${2:-60}"
if [ -z "$target" ] || ! grep -qx "$target" <<< "$targets"; then
  echo "usage: scripts/fuzz.sh TARGET [SECONDS]; targets:" >&2
  echo "$targets" | sed 's/^/  /' >&2
  exit 2
fi
cc="${TPLX_FUZZ_CC:-clang}"
cxx="${TPLX_FUZZ_CXX:-clang++}"

# True when clang links a libFuzzer program with the sanitizers.
links_fuzzer() {
  command -v "$cxx" >/dev/null || return 1
  local probe
  probe=$(mktemp -d)
  printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' > "$probe/probe.cpp"
  "$cxx" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1
  local ok=$?
  rm -rf "$probe"
  return $ok
}

# clang and its libFuzzer runtime (Debian: clang and libclang-rt-N-dev of
# clang's major version N), installed with apt-get as build.sh does.
if ! links_fuzzer; then
  need=(clang)
  if command -v "$cxx" >/dev/null; then
    major=$("$cxx" -dumpversion | cut -d. -f1)
    need=("libclang-rt-$major-dev")
  fi
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "fuzz.sh: $cxx cannot link libFuzzer; install ${need[*]} (as root, or install sudo)" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "fuzz.sh: installing ${need[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}"
  if [ "${need[0]}" = clang ] && ! links_fuzzer; then
    major=$("$cxx" -dumpversion | cut -d. -f1)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "libclang-rt-$major-dev"
  fi
  if ! links_fuzzer; then
    echo "fuzz.sh: $cxx still cannot link a libFuzzer program" >&2
    exit 1
  fi
fi
dir="${TPLX_FUZZ_BUILD_DIR:-build-fuzz}"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
  -DTPLX_SANITIZE=ON -DTPLX_FUZZ=ON -DTPLX_BENCH=OFF >/dev/null
jobs="${TPLX_FUZZ_JOBS:-$(nproc)}"
if [ ! -x "$dir/bin/$target" ]; then
  echo "fuzz.sh: building $target in $dir/ first (a clang build with coverage: minutes, once; $jobs jobs)"
fi
cmake --build "$dir" -j "$jobs" --target "$target"
found="$dir/fuzz-corpus/$target"
findings="$dir/findings/$target"
mkdir -p "$found" "$findings"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
exec "$dir/bin/$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$findings/" \
  "$found" "tests/fuzz/corpus/$target"

# Sourced by the bench scripts. bench_build SCRIPT BUILD_DIR builds what
# the scripts run (tplxbench and the demo's programs: tplxhost, the
# driver's DLLs and the package's modules) in BUILD_DIR with
# scripts/build.sh before anything is measured, so that the figures are
# of the tree as it stands; a folder already configured keeps its build
# type, a new one gets the README's (RelWithDebInfo). It then says which
# build the figures are of on standard error and sets bench_type to its
# CMake build type.
bench_build() {
  local script="$1" build="$2"
  if grep -qs '^TPLX_BENCH:BOOL=OFF' "$build/CMakeCache.txt"; then
    echo "$script: $build/ is configured without the benchmarks (TPLX_BENCH=OFF): configure it with -DTPLX_BENCH=ON" >&2
    exit 1
  fi
  bench_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null)"
  bench_type="${bench_type:-${TPLX_BUILD_TYPE:-RelWithDebInfo}}"
  TPLX_BUILD_DIR="$build" TPLX_BUILD_TYPE="$bench_type" bash scripts/build.sh --quiet tplxbench demo_programs >&2 || {
    echo "$script: could not build tplxbench and the demo's programs in $build/" >&2
    exit 1
  }
  echo "$script: the figures are of the $bench_type build in $build/" >&2
}

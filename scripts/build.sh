#!/usr/bin/env bash
# Installs what a fresh machine lacks (apt-get, through sudo only when not
# root), then configures and builds in one build folder and type, so that
# the demo and the tests share one build.
#   bash scripts/build.sh [--quiet] [TARGET...]
# Without TARGET everything is built (every test and benchmark too);
# scripts/demo.sh builds only the target demo_programs (the host programs,
# the driver's DLLs and the package's modules). --quiet keeps the
# configure and build output in BUILD_DIR/build.log, shows the build's
# progress (steps done of all, on one line that updates on a terminal,
# else a line every 15 seconds) and the whole output only when the build
# fails.
#   TPLX_BUILD_DIR   build folder (default: build)
#   TPLX_BUILD_TYPE  CMake build type (default: RelWithDebInfo)
#   TPLX_CMAKE_ARGS  further CMake arguments (CI, .ci/run: clang, the sanitizers,
#                    and the benchmarks built though not run)
set -euo pipefail
quiet=0
if [ "${1:-}" = "--quiet" ]; then
  quiet=1
  shift
fi
targets=("$@")
cd "$(dirname "$0")/.."
dir="${TPLX_BUILD_DIR:-build}"
type="${TPLX_BUILD_TYPE:-RelWithDebInfo}"
read -r -a args <<< "${TPLX_CMAKE_ARGS:-}"

# install PACKAGE...: apt-get, through sudo only when not root.
install() {
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "build.sh: $* missing; run as root, or install sudo" >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  echo "build.sh: installing $*"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@"
}

clang=0
case " ${TPLX_CMAKE_ARGS:-} " in
  *" -DCMAKE_CXX_COMPILER=clang++ "*) clang=1 ;;
esac
need=()
command -v cmake >/dev/null || need+=(cmake)
command -v ninja >/dev/null || need+=(ninja-build)
command -v g++ >/dev/null || need+=(g++)
[ "$clang" = 0 ] || command -v clang++ >/dev/null || need+=(clang)
[ "$clang" = 0 ] || command -v ld.lld >/dev/null || need+=(lld)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
# The pictures of the host programs (PNG files) and the real faces of the
# stand-in's text (FreeType; DejaVu Sans, Liberation and IPA Gothic at the
# paths CMakeLists.txt pins).
[ -f /usr/include/png.h ] || need+=(libpng-dev)
[ -f /usr/include/freetype2/ft2build.h ] || need+=(libfreetype-dev)
[ -f /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || need+=(fonts-dejavu-core)
[ -f /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf ] || need+=(fonts-liberation2)
[ -f /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf ] || need+=(fonts-ipafont-gothic)
case " ${TPLX_CMAKE_ARGS:-} " in
  *" -DTPLX_BENCH=OFF "*) ;;
  *) [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev) ;;
esac
[ ${#need[@]} -eq 0 ] || install "${need[@]}"
# clang's sanitizer runtimes come in a package of their own (Debian:
# libclang-rt-N-dev of clang's major version N), which clang only
# recommends.
if [ "$clang" = 1 ] && [ ! -f "$(clang++ -print-file-name=libclang_rt.asan-x86_64.a)" ]; then
  major="$(clang++ -dumpversion | cut -d. -f1)"
  install "libclang-rt-$major-dev"
fi

build=(cmake --build "$dir" -j "$(nproc)")
[ ${#targets[@]} -gt 0 ] && build+=(--target "${targets[@]}")
if [ "$quiet" = 0 ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${args[@]}"
  "${build[@]}"
  exit 0
fi
mkdir -p "$dir"
log="$dir/build.log"
echo "build.sh: building ${targets[*]:-everything} in $dir/ (output in $log)"
: > "$log"
start=$SECONDS

# progress: the last "[DONE/ALL]" step line of the log with the time taken,
# every second on one updating line on a terminal, else every 15 seconds on
# a line of its own.
progress() {
  local every=15 ending="\n" last=""
  if [ -t 1 ]; then every=1; ending="\r"; fi
  while sleep "$every"; do
    local step
    step="$(grep -o '^\[[0-9]*/[0-9]*\]' "$log" | tail -n 1 | tr -d '[]')" || true
    local elapsed=$((SECONDS - start))
    local text
    if [ -n "$step" ]; then
      text="build.sh: ${step%/*} of ${step#*/} steps done, $((elapsed / 60)) min $((elapsed % 60)) s"
    else
      text="build.sh: configuring, $((elapsed / 60)) min $((elapsed % 60)) s"
    fi
    [ "$text" = "$last" ] && [ "$every" -gt 1 ] && continue
    last="$text"
    printf "%s%b" "$text" "$ending"
  done
}
progress &
watcher=$!
trap 'kill "$watcher" 2>/dev/null || true' EXIT
status=0
{ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "${args[@]}" && "${build[@]}"; } >> "$log" 2>&1 || status=$?
kill "$watcher" 2>/dev/null || true
wait "$watcher" 2>/dev/null || true
trap - EXIT
[ -t 1 ] && printf "\n"
if [ "$status" -ne 0 ]; then
  # The failure without the progress lines of the steps that worked.
  grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2 || true
  echo "build.sh: the build failed; the whole output is in $log" >&2
  exit 1
fi
elapsed=$((SECONDS - start))
echo "build.sh: built in $((elapsed / 60)) min $((elapsed % 60)) s"

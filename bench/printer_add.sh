#!/usr/bin/env bash
# `tplxhost printer add` of the sample printer whose driver ini names
# STAMPS stamps (StampCount, default 300): the first printer of a world
# (the first-run copy of the stamps into a new settings ini) and a second
# printer added to the same world (the copy into the sections the first
# one left). Each add runs in a fresh world made the same way; the figures
# are wall and CPU seconds (user + system) of the add alone, and with
# --instructions the instructions callgrind counts for it (they do not
# depend on the machine's load). The script builds the programs it runs in
# BUILD_DIR first (bench/bench_build.sh).
#   bash bench/printer_add.sh [--instructions] [BUILD_DIR] [STAMPS]
set -euo pipefail
cd "$(dirname "$0")/.."
instructions=0
if [ "${1:-}" = "--instructions" ]; then
  instructions=1
  shift
fi
build="${1:-${TPLX_BUILD_DIR:-build}}"
stamps="${2:-300}"
bin="$build/bin"
source bench/bench_build.sh
bench_build printer_add.sh "$build"
if [ "$instructions" = 1 ] && ! command -v valgrind >/dev/null; then
  echo "printer_add.sh: valgrind is not installed (apt-get install valgrind)" >&2
  exit 1
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The sample package with the driver ini's stamp count changed.
cp -r data "$work/package"
sed -i "s/^StampCount=.*/StampCount=$stamps/" "$work/package/ZTAEE172.ini"
grep -q "^StampCount=$stamps" "$work/package/ZTAEE172.ini" || {
  echo "printer_add.sh: the sample driver ini has no StampCount line" >&2
  exit 1
}

# A fresh world with the package installed and the printers before the
# measured one added; its name is the first argument.
prepare() {
  local world="$work/world-$1"
  shift
  export STANDIN_ROOT="$world"
  "$bin/tplxhost" world create >/dev/null
  "$bin/tplxhost" install --package "$work/package/package.ini" --bin "$bin" >/dev/null
  for printer in "$@"; do "$bin/tplxhost" printer add "$printer" >/dev/null; done
  # The world's files stand unchanged for a while before the measured add,
  # as an installed package does: the profile reader then takes an
  # unchanged file's parsed copy without reading it again.
  sleep 2.5
}

# Wall and CPU seconds of one command.
timed() {
  local TIMEFORMAT='wall %2R s   cpu %2U s user + %2S s system'
  { time "$@" >/dev/null 2>&1; } 2>&1
}

counted() {
  local out
  out="$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null)" || {
    echo "printer_add.sh: failed: $*" >&2
    echo "$out" >&2
    exit 1
  }
  printf "%'d instructions" "$(echo "$out" | sed -n 's/.*Collected : *\([0-9]*\).*/\1/p')"
}

row() {
  local label="$1"
  shift
  prepare "$label" "$@"
  printf '%-34s %s\n' "$label printer, StampCount=$stamps" "$(timed "$bin/tplxhost" printer add "Measured")"
  if [ "$instructions" = 1 ]; then
    prepare "$label-counted" "$@"
    printf '%-34s %s\n' "" "$(counted "$bin/tplxhost" printer add "Measured")"
  fi
}

row first
row second "TPLX Sample"

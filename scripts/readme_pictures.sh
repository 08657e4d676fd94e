#!/usr/bin/env bash
# Remakes every picture the README shows by the README's own commands: the
# commands of its sections "Run", "Inspect a print stream" and "Golden
# print documents" run as they stand, in a fresh folder, on the programs
# of BIN_DIR, as the README test runs them (platform_tests, suite Readme),
# and their "cp MADE data/..." lines copy each picture made into the
# source tree. The goldens' comparison and rewrite are left out (they make
# no picture). Run it after a change to what the pictures show (the
# dialogs' drawing, the faces, the renderer, the sample document) and
# commit the pictures with that change; the README test fails while a
# picture differs from what its command makes.
#
#   bash scripts/readme_pictures.sh [BIN_DIR]
#
# BIN_DIR defaults to build/bin (after bash scripts/demo.sh); a sanitizer
# build's bin folder (build-ci/bin, after .ci/run) makes the same pictures,
# more slowly. The programs of another folder's build are built by
# TPLX_BUILD_DIR=FOLDER bash scripts/build.sh demo_programs.
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-}" in
  -h|--help)
    sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
    exit 0 ;;
esac
if [ $# -gt 1 ]; then
  echo "readme_pictures.sh: one BIN_DIR at most (bash scripts/readme_pictures.sh [BIN_DIR])" >&2
  exit 2
fi
source_dir=$PWD
bin="${1:-build/bin}"
if [ ! -x "$bin/tplxhost" ] || [ ! -x "$bin/tplxinspect" ]; then
  # The build that makes them: build/ is the demo's; another bin folder's
  # build is the folder above it.
  if [ "$bin" = build/bin ]; then
    hint="bash scripts/demo.sh"
  else
    hint="TPLX_BUILD_DIR=$(dirname "$bin") bash scripts/build.sh demo_programs"
  fi
  echo "readme_pictures.sh: $bin holds no tplxhost and tplxinspect: build them first ($hint)" >&2
  exit 1
fi
bin=$(cd "$bin" && pwd)
folder=$(mktemp -d "${TMPDIR:-/tmp}/tplx-readme-pictures-XXXXXX")
trap 'rm -rf "$folder"' EXIT

# The commands, as the README test takes them: four-blank indented lines
# of the three sections, the programs from BIN_DIR and the sample data
# (and the pictures' copies) in the source tree.
script="$folder/commands.sh"
{
  echo "set -euo pipefail"
  echo "unset STANDIN_ROOT"
  echo "cd $(printf '%q' "$folder")"
  awk '/^## / { on = ($0 == "## Run" || $0 == "## Inspect a print stream" || $0 == "## Golden print documents") }
       on && /^    / { print substr($0, 5) }' README.md |
    while IFS= read -r line; do
      case "$line" in
        "bash scripts/golden_print.sh"*) continue ;;
      esac
      line=${line//build\/bin\//$bin/}
      line=${line// data\// $source_dir/data/}
      printf '%s\n' "$line"
    done
} > "$script"
echo "readme_pictures.sh: running the README's commands in $folder"
if ! bash "$script" > "$folder/output.log" 2>&1; then
  cat "$folder/output.log" >&2
  echo "readme_pictures.sh: a README command failed (its output above)" >&2
  exit 1
fi
grep -o '^    cp [^ ]* data/[^ ]*\.png$' README.md | awk '{ print "readme_pictures.sh: remade " $3 }'
git status --short -- data/samples/*.png || true

#!/usr/bin/env bash
# The build folder that the demo makes (scripts/build_program.sh: default
# targets, no tests or benchmarks) installs and runs like the full build:
# builds such a folder afresh, then runs install_test.sh on it.
#   install_program_build_test.sh <source folder> <work folder> <corvane_window_probe>
set -uo pipefail
source_dir=$1
work=$2
probe=$3
rm -rf "$work"
mkdir -p "$work"
if ! JOBS=4 "$source_dir/scripts/build_program.sh" "$work/build" >"$work/build.log" 2>&1; then
  tail -n 60 "$work/build.log"
  echo "FAILED: scripts/build_program.sh did not build" >&2
  exit 1
fi
bash "$(dirname "$0")/install_test.sh" "$work/build" "$work/install" "$probe"
status=$?
((status == 0)) && rm -rf "$work"
exit $status

#!/usr/bin/env bash
# Configures and builds the program as the demo runs it: every default target
# (the program, its stand-in application library and jar, the natives library
# for a plain Java VM, the window probe and the build's generators), without
# the tests and benchmarks. The folder installs with `cmake --install`.
#
#   scripts/build_program.sh [<build folder>]    (default: build-demo)
#
# JOBS sets the number of parallel jobs (default: one per CPU).
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$source_dir/build-demo}
cmake -S "$source_dir" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_BUILD_TESTS=OFF -DCORVANE_BUILD_BENCHMARKS=OFF
cmake --build "$build" -j"${JOBS:-$(nproc)}"

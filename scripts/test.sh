#!/usr/bin/env bash
# Sets up (with the Windows builds' libraries, scripts/windows_libs.sh), builds
# and runs every test. JOBS sets the number of parallel build and test jobs
# (default: one per CPU).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/windows_libs.sh
jobs=${JOBS:-$(nproc)}
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

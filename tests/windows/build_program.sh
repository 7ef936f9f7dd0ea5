#!/usr/bin/env bash
# Builds the product, Corvane.exe for 32-bit Windows (i686-w64-mingw32, Release,
# warnings as errors), with OpenSSL and SQLite linked in from
# scripts/windows_libs.sh, and checks what can be checked without running it
# (check_program.cmake): this kernel runs no 32-bit program, not even under Wine.
#
#   build_program.sh <source dir> <work dir> <host tools dir>
#
# The host tools folder holds the generators built for this machine. Exits 77
# (skipped) when the cross tools are missing (scripts/setup.sh installs them).
set -uo pipefail

source_dir=$1
work=$2
host_tools=$3
triplet=i686-w64-mingw32

for tool in $triplet-g++-posix $triplet-windres $triplet-objdump; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done
libraries=$("$source_dir/scripts/windows_libs.sh" --print $triplet) || exit 1

jobs=$(nproc)
((jobs > 4)) && jobs=4
build=$work/build
mkdir -p "$work"
cmake -S "$source_dir" -B "$build" --toolchain "$source_dir/cmake/toolchains/$triplet.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCORVANE_BUILD_TESTS=OFF \
  -DCORVANE_HOST_TOOLS_DIR="$host_tools" -DCMAKE_FIND_ROOT_PATH="$libraries" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
if ! cmake --build "$build" -j"$jobs" >"$work/build.log" 2>&1; then
  grep -E -B2 -A8 "error|Error" "$work/build.log" | head -150
  exit 1
fi

cmake -DOBJDUMP=$triplet-objdump -DPROGRAM="$build/bin/Corvane.exe" -DSPLASH="$build/resources/splash.bmp" \
  -DSOURCE_DIR="$source_dir" \
  -P "$source_dir/tests/windows/check_program.cmake"

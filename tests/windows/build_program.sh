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

source "$source_dir/tests/windows/cross_build.sh"
require_tools $triplet-g++-posix $triplet-windres $triplet-objdump
cross_build "$source_dir" "$work" "$host_tools" $triplet \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON -DCORVANE_BUILD_TESTS=OFF

build=$work/build
cmake -DOBJDUMP=$triplet-objdump -DPROGRAM="$build/bin/Corvane.exe" -DSPLASH="$build/resources/splash.bmp" \
  -DSOURCE_DIR="$source_dir" \
  -P "$source_dir/tests/windows/check_program.cmake"

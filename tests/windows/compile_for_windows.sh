#!/usr/bin/env bash
# Compiles every translation unit of the program for 32-bit Windows
# (i686-w64-mingw32) with warnings as errors, without linking: this machine
# has no Windows builds of OpenSSL and SQLite, so their headers come from the
# build host and nothing is linked (tests/windows/compile_only.cmake). Then
# links the part that needs neither for 32-bit Windows too.
#
#   compile_for_windows.sh <source dir> <work dir> <host tools dir>
#
# The host tools folder holds the generators built for this machine. Exits 77
# (skipped) when the cross compiler is missing (scripts/setup.sh installs it).
set -uo pipefail

source_dir=$1
work=$2
host_tools=$3

for tool in i686-w64-mingw32-g++-posix i686-w64-mingw32-windres; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done

jobs=$(nproc)
((jobs > 4)) && jobs=4
build=$work/build
mkdir -p "$work"
multiarch=$(gcc -print-multiarch 2>/dev/null || true)
header_dirs="/usr/include"
[[ -n $multiarch ]] && header_dirs="/usr/include/$multiarch;$header_dirs"

# The optimiser finds more warnings; debugging information only costs time here.
cmake -S "$source_dir" -B "$build" \
  --toolchain "$source_dir/cmake/toolchains/i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DCORVANE_BUILD_TESTS=OFF -DCORVANE_HOST_TOOLS_DIR="$host_tools" \
  -DCMAKE_PROJECT_Corvane_INCLUDE="$source_dir/tests/windows/compile_only.cmake" \
  -DCORVANE_HOST_HEADER_DIRS="$header_dirs" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
if ! cmake --build "$build" -j"$jobs" >"$work/build.log" 2>&1; then
  grep -E -A5 "error|Error" "$work/build.log" | head -100
  exit 1
fi
echo "compiled $(find "$build" -name '*.obj' | wc -l) translation units of the program for i686-w64-mingw32"

# What links without OpenSSL and SQLite also links for 32-bit Windows (where
# the Windows API's calling convention differs from the C one): the seam, the
# code above it that the Wine tests run, and the two-start helper.
tests_build=$work/tests-build
jni_include=$(sed -n 's/^CORVANE_JNI_INCLUDE_DIR:PATH=//p' "$build/CMakeCache.txt")
cmake -S "$source_dir/tests/windows" -B "$tests_build" \
  --toolchain "$source_dir/cmake/toolchains/i686-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 \
  -DCORVANE_HOST_TOOLS_DIR="$host_tools" -DCORVANE_JNI_INCLUDE_DIR="$jni_include" \
  >"$work/tests-configure.log" 2>&1 ||
  { cat "$work/tests-configure.log"; exit 1; }
if ! cmake --build "$tests_build" -j"$jobs" --target corvane_core corvane_launcher_window instance_helper \
  >"$work/tests-build.log" 2>&1; then
  cat "$work/tests-build.log"
  exit 1
fi
echo "linked $(basename "$tests_build")/instance_helper.exe for i686-w64-mingw32"

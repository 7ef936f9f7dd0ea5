#!/usr/bin/env bash
# Builds the Windows side of platform/ and the code above it that needs neither
# OpenSSL nor SQLite (tests/windows/CMakeLists.txt) for x86_64-w64-mingw32 and
# runs its tests under wine64, in a fresh Wine prefix, on an Xvfb display for
# the window tests. A 64-bit build, because this kernel runs no 32-bit x86
# program, not even under Wine.
#
#   run_wine_tests.sh <source dir> <work dir>
#
# Exits 77 (skipped) when the cross compiler, wine64 or Xvfb is missing
# (scripts/setup.sh installs them).
set -uo pipefail

source_dir=$1
work=$2
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-windres "$wine" "$wineserver" Xvfb; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done

jobs=$(nproc)
((jobs > 4)) && jobs=4
build=$work/build
mkdir -p "$work"
# No debugging information and light optimisation: these builds only run the tests.
cmake -S "$source_dir/tests/windows" -B "$build" \
  --toolchain "$source_dir/cmake/toolchains/x86_64-w64-mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; exit 1; }
cmake --build "$build" -j"$jobs" >"$work/build.log" 2>&1 || { cat "$work/build.log"; exit 1; }

prefix=$(mktemp -d "${TMPDIR:-/tmp}/corvane-wine.XXXXXX")
xvfb_pid=
cleanup() {
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to descriptor 3.
display_file=$prefix.display
: >"$display_file"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((i = 0; i < 300; i++)); do
  [[ -s $display_file ]] && break
  sleep 0.1
done
display_number=$(tr -d '[:space:]' <"$display_file")
rm -f "$display_file"
[[ -n $display_number ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log"; exit 1; }

export WINEPREFIX=$prefix WINEDEBUG=-all DISPLAY=:$display_number
# No Mono or Gecko for a prefix that never runs .NET or HTML.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine sets the Windows time zone from TZ: nine hours east of UTC, so that
# local time and Coordinated Universal Time differ by a known amount.
export TZ=UTC-9
"$wine" wineboot --init >"$work/wineboot.log" 2>&1
"$wineserver" -w

# Tests of the shared suites that need what Windows cannot give:
#  - paths longer than MAX_PATH (260 characters), which Windows refuses:
host_specific=FileSystemTest.MakeDirsRefusesAPathLongerThanItsLimit
host_specific+=:DirIteratorTest.ADirectoryBeyondTheSearchBufferEndsAtOnce
host_specific+=:DirIteratorTest.EntryPathsAreCutToTheirField

status=0
cd "$build"
"$wine" windows_tests.exe --gtest_filter="-$host_specific" || status=1
exit $status

# The part of the Windows checks (build_program.sh, run_wine_tests.sh) that
# builds this project for Windows; sourced by them.

# require_tools <tool>...: exits 77 (skipped) when one is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "skipped: $tool is not installed (scripts/setup.sh installs it)"
      exit 77
    fi
  done
}

# cross_build <source dir> <work dir> <host tools dir> <triplet> [cmake option]...
# Configures this project in <work dir>/build with the triplet's toolchain file,
# the generators of the host tools folder and the Windows libraries of
# scripts/windows_libs.sh, and builds it; the logs go into <work dir>. Exits 77
# (skipped) when the libraries are not built, 1 when the build fails.
cross_build() {
  local source_dir=$1 work=$2 host_tools=$3 triplet=$4
  shift 4
  local libraries jobs
  if ! libraries=$("$source_dir/scripts/windows_libs.sh" --print "$triplet" 2>/dev/null); then
    echo "skipped: the Windows libraries for $triplet are not built (scripts/windows_libs.sh builds them)"
    exit 77
  fi
  jobs=$(nproc)
  ((jobs > 4)) && jobs=4
  mkdir -p "$work"
  # A build folder configured for other libraries (the paths that CMake found
  # stay in its cache) or another source folder is started afresh.
  local cache=$work/build/CMakeCache.txt
  if [[ -f $cache ]] && { [[ $(cat "$work/libraries" 2>/dev/null) != "$libraries" ]] ||
    ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$source_dir" "$cache"; }; then
    rm -rf "$work/build"
  fi
  echo "$libraries" >"$work/libraries"
  cmake -S "$source_dir" -B "$work/build" --toolchain "$source_dir/cmake/toolchains/$triplet.cmake" \
    -DCORVANE_HOST_TOOLS_DIR="$host_tools" -DCMAKE_FIND_ROOT_PATH="$libraries" "$@" \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
  if ! cmake --build "$work/build" -j"$jobs" >"$work/build.log" 2>&1; then
    grep -E -B2 -A8 "error|Error" "$work/build.log" | head -150
    exit 1
  fi
}

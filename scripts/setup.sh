#!/usr/bin/env bash
# Installs the Debian packages that one use of the project needs.
#
#   scripts/setup.sh [demo|all]
#
# demo  what builds and runs the program and its stand-in application
#       (scripts/demo.sh): compiler, CMake, OpenSSL, SQLite, X11 and the JDK
# all   (the default) everything the build, the tests, the benchmarks, the
#       Windows checks, the sanitizer builds and fuzzing need
#
# Idempotent: the package lists are refreshed once, and only missing packages are installed.
set -euo pipefail

demo_packages=(
  build-essential cmake
  libssl-dev libsqlite3-dev libx11-dev
  openjdk-17-jdk-headless
)
# Beyond the demo: development tools, test and benchmark libraries, the Java
# tests' jars, the X11 test display, the Windows cross tools and Wine, clang for
# the sanitizers and fuzzing.
more_packages=(
  pkg-config git clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  junit5 sqlite3 libxerial-sqlite-jdbc-java
  xvfb x11-apps imagemagick
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine64 dpkg-dev tcl
  clang-14 libclang-rt-14-dev llvm-14
)

case ${1:-all} in
  demo) packages=("${demo_packages[@]}") ;;
  all) packages=("${demo_packages[@]}" "${more_packages[@]}") ;;
  *)
    echo "usage: $0 [demo|all]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

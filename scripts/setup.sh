#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the benchmarks need.
# Idempotent: the package lists are refreshed once, and only missing packages are installed.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git clang-format
  libssl-dev libsqlite3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  openjdk-17-jdk-headless junit5 sqlite3 libxerial-sqlite-jdbc-java
  libx11-dev xvfb x11-apps imagemagick
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine64 dpkg-dev tcl
  clang-14 libclang-rt-14-dev llvm-14
)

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

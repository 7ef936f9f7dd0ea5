#!/usr/bin/env bash
# Builds the C++ tests with clang-14 under a sanitizer and runs them.
#
#   scripts/sanitizer_tests.sh address   AddressSanitizer + UndefinedBehaviorSanitizer, every C++ suite
#   scripts/sanitizer_tests.sh thread    ThreadSanitizer, the suites' tests that use threads
#
# Tests that host a Java VM are left out: the VM does not run under these runtimes.
# Any sanitizer report fails the run. Build folders: build-asan/ and build-tsan/.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
jobs=${JOBS:-$(nproc)}

# Tests that start threads: the buffer pool, the exception slot per thread, the
# mutex, the random source, one-at-a-time transport calls and the window system.
thread_tests='ByteBuffer\.|Exception|Mutex|RandomSource|TransportMessage|WindowSystem'

common_flags="-fno-omit-frame-pointer -g -O1"
case "$mode" in
  address)
    build=build-asan
    flags="-fsanitize=address,undefined -fno-sanitize-recover=all $common_flags"
    link_flags=""
    targets=()
    # The Java tests, the launcher's scenarios and the install test run a Java
    # VM; the Windows checks and the other checks of the build's rules configure
    # builds of their own and already ran in the main build.
    select=(-LE "java|launcher_scenarios|windows|build_rules")
    export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:abort_on_error=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    ;;
  thread)
    build=build-tsan
    flags="-fsanitize=thread $common_flags"
    # A suite may replace the global array new and delete to count blocks; the
    # static runtime defines them beside plain new, and its definitions (linked
    # first) are kept. The counting tests are not among those run here.
    link_flags="-Wl,--allow-multiple-definition"
    targets=(--target support_tests crypto_tests platform_tests)
    select=(-L "support_tests|crypto_tests|platform_tests" -R "$thread_tests")
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
    ;;
  *)
    echo "usage: $0 address|thread" >&2
    exit 2
    ;;
esac

scripts/setup.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCORVANE_BUILD_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$link_flags"
cmake --build "$build" -j"$jobs" "${targets[@]}"
ctest --test-dir "$build" --output-on-failure -j"$jobs" "${select[@]}"

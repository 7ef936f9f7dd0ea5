#!/usr/bin/env bash
# Builds the fuzz targets with clang-14 (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs each for a bounded time.
#
#   scripts/fuzz.sh [target...]        every target when none is named
#
# FUZZ_SECONDS sets the time per target (default 30). The corpus of each target
# starts from the project's own valid outputs (its seeds) and grows in
# build-fuzz/corpus/<target>/; the kept regression inputs in
# fuzz/regressions/<target>/ are read too. A crash, leak or sanitizer report
# stops the run and leaves the input in build-fuzz/artifacts/<target>/: fix the
# fault, then copy the input into fuzz/regressions/<target>/ so that the normal
# tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-30}
jobs=${JOBS:-$(nproc)}
build=build-fuzz
all_targets=(key_certificate transport_decrypt block_reader cipher_reader container_decrypt unseal)
targets=("$@")
if ((${#targets[@]} == 0)); then targets=("${all_targets[@]}"); fi

scripts/setup.sh
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g -O1"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCORVANE_FUZZING=ON -DCORVANE_BUILD_BENCHMARKS=OFF \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
build_targets=()
for t in "${targets[@]}"; do build_targets+=("fuzz_$t" "fuzz_replay_$t"); done
cmake --build "$build" -j"$jobs" --target "${build_targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

summary=()
for t in "${targets[@]}"; do
  corpus=$build/corpus/$t
  artifacts=$build/artifacts/$t
  mkdir -p "$corpus" "$artifacts"
  "$build/fuzz/fuzz_replay_$t" --write-seeds "$corpus" >/dev/null
  log=$build/fuzz-$t.log
  echo "== fuzzing $t for ${seconds}s"
  # Standard output is closed (-close_fd_mask=1): the cipher reader prints a line
  # at the end of every stream.
  if ! "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -close_fd_mask=1 -artifact_prefix="$artifacts/" "$corpus" "fuzz/regressions/$t" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz target $t failed; the input is in $artifacts/" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "   $t: ${runs:-?} executions, corpus $(find "$corpus" -type f | wc -l) inputs"
  summary+=("$t ${runs:-?}")
done
printf 'executions per target:\n'
printf '  %s\n' "${summary[@]}"

#!/usr/bin/env bash
# Sets up, builds and runs every benchmark, then prints one table: each row
# compares this project with its reference (a raw cipher, plain C, sqlite-jdbc,
# dd, a bare JVM start, ...) measured side by side in the same run, as the
# median of at least five runs.
#
#   scripts/bench.sh [--smoke] [--cpu-time]
#
# --smoke     proves in seconds that every benchmark runs: one short run each,
#             small files, no page-cache dropping. Its figures mean nothing.
# --cpu-time  counts the measuring thread's processor time instead of the
#             elapsed time in the processor-bound rows (crypto): steadier on
#             a busy machine.
#
# The full run takes about ten minutes. It drops the page cache before
# every shredder job (which needs root), works in a temporary folder under
# build/ and keeps each program's own output in build/bench/logs/.
set -euo pipefail
cd "$(dirname "$0")/.."

smoke=()
cpu_time=()
for arg in "$@"; do
  case $arg in
    --smoke) smoke=(--smoke) ;;
    --cpu-time) cpu_time=(--cpu-time) ;;
    *)
      echo "usage: $0 [--smoke] [--cpu-time]" >&2
      exit 2
      ;;
  esac
done

scripts/setup.sh
mkdir -p build/bench/logs
logs=build/bench/logs
echo "== building (log: $logs/build.log)" >&2
if ! { cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build -j"$(nproc)"; } \
  >"$logs/build.log" 2>&1; then
  tail -n 50 "$logs/build.log" >&2
  exit 1
fi

jdk=$(sed -n 's/^CORVANE_JDK_HOME:PATH=//p' build/CMakeCache.txt)
java=$jdk/bin/java
work=$(mktemp -d "$PWD/build/bench-work.XXXXXX")
# The database rows keep their files in memory where the system offers it, so
# that the shared disk's noise stays out of a comparison of processor work.
if [[ -d /dev/shm && -w /dev/shm ]]; then
  database_dir=$(mktemp -d /dev/shm/corvane-bench.XXXXXX)
else
  database_dir=$(mktemp -d "$work/database.XXXXXX")
fi
trap 'rm -rf "$work" "$database_dir"' EXIT
rows=$work/rows
touch "$rows"

if ((${#smoke[@]})); then
  start_runs=1
  jvm_options=()
else
  start_runs=21
  # A fixed heap, touched in advance, so that the heap's growth counts against no row.
  jvm_options=(-Xms2g -Xmx2g -XX:+AlwaysPreTouch)
fi

failed=0
# run <name> <command>...: appends the command's rows; a failure, or a run
# without rows, fails the whole benchmark.
run() {
  local name=$1
  shift
  echo "== $name (log: $logs/$name.log)" >&2
  local before
  before=$(wc -l <"$rows")
  if ! "$@" >>"$rows" 2>"$logs/$name.log"; then
    echo "FAILED: $name" >&2
    tail -n 20 "$logs/$name.log" >&2
    failed=1
  elif (($(wc -l <"$rows") == before)); then
    echo "FAILED: $name printed no rows" >&2
    failed=1
  fi
}

run crypto build/bench/corvane_crypto_bench "${smoke[@]}" "${cpu_time[@]}"
run java "$java" "${jvm_options[@]}" -Djava.library.path="$PWD/build:$PWD/build/bench:/usr/lib/x86_64-linux-gnu/jni" \
  -cp build/java/corvane-app.jar:build/bench/corvane-bench.jar:/usr/share/java/sqlite-jdbc.jar \
  corvane.bench.BenchMain "${smoke[@]}" "${cpu_time[@]}" --dir="$database_dir"
run shredder build/bench/corvane_shred_bench "${smoke[@]}" --dir="$work"
run memory build/bench/corvane_memory_bench "${smoke[@]}"
run launcher bench/launcher/start_time.sh build/bin build/bench/corvane-start-time-app.jar "$java" "$start_runs"

cpu_model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
echo
echo "Machine: $(nproc) CPUs, ${cpu_model:-unknown CPU}, $(uname -sr); $(date -u '+%Y-%m-%d %H:%M UTC')"
if ((${#smoke[@]})); then
  echo "Mode: smoke (every benchmark ran once, briefly: the figures mean nothing)"
elif ((${#cpu_time[@]})); then
  echo "Mode: full; the processor-bound rows count the measuring thread's processor time"
else
  echo "Mode: full; every row counts elapsed time"
fi
echo
sort -t $'\t' -k2,2n -s "$rows" | awk -F '\t' -v smoke="${#smoke[@]}" '
  BEGIN {
    print "| Row | Measure | Corvane | Reference | Ratio | Target | |"
    print "|---|---|---|---|---|---|---|"
  }
  $1 == "ROW" {
    verdict = ""
    target = $8
    if (target ~ /^>=/) { verdict = ($7 + 0 >= substr(target, 3) + 0) ? "met" : "short"; target = "≥ " substr(target, 3) }
    else if (target ~ /^<=/) { verdict = ($7 + 0 <= substr(target, 3) + 0) ? "met" : "short"; target = "≤ " substr(target, 3) }
    if (smoke) verdict = ""
    reference = ($6 == "-") ? $5 : $5 ": " $6
    printf "| %s | %s | %s | %s | %s | %s | %s |\n", $2, $3, $4, reference, $7, target, verdict
  }'
exit "$failed"

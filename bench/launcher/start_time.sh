#!/usr/bin/env bash
# Row 6 of the benchmark table: the time from exec to the first line of
# ApplicationMain.startApplication through the program Corvane, against a plain
# `java -cp` of the same class on the same JVM. The two alternate; each figure
# is the median of the runs. The program runs without a display (no splash).
# As root both run under a user id of their own, so that an instance of the
# program that the user runs is never handed over to.
#   start_time.sh BIN_DIR APP_JAR JAVA RUNS
# BIN_DIR holds Corvane and Corvane.dll; APP_JAR is the start-time application
# (bench/launcher); JAVA is the java of the JDK whose VM Corvane.dll starts.
set -euo pipefail
export LC_ALL=C

bin_dir=$1
app_jar=$2
java=$3
runs=$4

work=$(mktemp -d)
chmod 755 "$work"
cp "$bin_dir/Corvane" "$bin_dir/Corvane.dll" "$work/"
cp "$app_jar" "$work/corvane-app.jar"
chmod -R a+rX "$work"

as_user=()
uid=$(id -u)
if ((uid == 0)); then
  uid=$((200000 + (RANDOM * 32768 + RANDOM) % 800000 * 2))
  as_user=(setpriv --reuid="$uid" --regid="$uid" --clear-groups --)
fi
trap 'rm -rf "$work" "/tmp/corvane-$uid"' EXIT
unset DISPLAY CORVANE_APP_VM_OPTIONS CORVANE_APP_REPORT CORVANE_APP_HOLD CORVANE_APP_INIT_DELAY_MS \
  CORVANE_APP_FAIL CORVANE_APP_BUSY XDG_RUNTIME_DIR

# Milliseconds from just before the start to the time that the first line of
# startApplication printed.
elapsed_ms() {
  local start=$EPOCHREALTIME output
  output=$(cd "$work" && "${as_user[@]}" "$@" 2>/dev/null) || true
  local started
  started=$(sed -n 's/^started-at-ms \([0-9]*\)$/\1/p' <<<"$output")
  if [[ -z $started ]]; then
    echo "start-time run printed no start time: $*" >&2
    exit 1
  fi
  awk -v start="$start" -v started="$started" 'BEGIN { printf "%.1f\n", started - start * 1000 }'
}

median() {
  sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

program_times=()
java_times=()
for ((i = 0; i < runs; i++)); do
  rm -rf "/tmp/corvane-$uid"
  if ((i % 2 == 0)); then
    program_times+=("$(elapsed_ms "$work/Corvane")")
    java_times+=("$(elapsed_ms "$java" -cp "$work/corvane-app.jar" com.qovra.app.ApplicationMain)")
  else
    java_times+=("$(elapsed_ms "$java" -cp "$work/corvane-app.jar" com.qovra.app.ApplicationMain)")
    program_times+=("$(elapsed_ms "$work/Corvane")")
  fi
done
# Every start's figure goes to the error stream (the benchmark's log), so that
# the spread behind the medians can be seen.
echo "Corvane ms: ${program_times[*]}" >&2
echo "java -cp ms: ${java_times[*]}" >&2
program=$(printf '%s\n' "${program_times[@]}" | median)
plain=$(printf '%s\n' "${java_times[@]}" | median)
awk -v p="$program" -v j="$plain" -v n="$runs" 'BEGIN {
  printf "ROW\t6\tlauncher: exec to first line of startApplication (%d runs)\t%.1f ms\tjava -cp, same class and JVM\t%.1f ms\t%.2f\t<=1.2\n", n, p, j, (j > 0 ? p / j : 0)
}'

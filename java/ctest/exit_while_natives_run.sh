#!/usr/bin/env bash
# Ends a Java VM that has loaded libcorvanenatives.so through System.exit while
# its threads are inside natives, several times with different delays, and
# checks that every run ends with 0 and leaves no VM crash log.
#   exit_while_natives_run.sh LIBRARY_DIR CLASS_PATH RUNS
# Environment: JAVA (the JDK's java).
set -uo pipefail

library_dir=$1
class_path=$2
runs=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
ulimit -c 0
for ((run = 1; run <= runs; run++)); do
  delay=$((300 + run * 97))
  "$JAVA" -Xmx1g -XX:-UsePerfData -XX:ErrorFile="$work/hs_err_pid%p.log" -Djava.library.path="$library_dir" \
    -cp "$class_path" corvane.robustness.ExitWhileNativesRun "$delay" >"$work/out" 2>&1
  status=$?
  if ((status != 0)) || compgen -G "$work/hs_err_pid*.log" >/dev/null; then
    cat "$work/out"
    for log in "$work"/hs_err_pid*.log; do [[ -f $log ]] && head -n 20 "$log"; done
    echo "FAILED: run $run (exit after $delay ms) ended with status $status" >&2
    exit 1
  fi
done
echo "$runs runs ended with 0 and without a crash log"

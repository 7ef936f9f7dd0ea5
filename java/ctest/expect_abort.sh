#!/usr/bin/env bash
# Loads libcorvanenatives.so in a Java VM whose classes make the registration fail,
# and checks that the process ends abnormally after writing the expected line.
#   expect_abort.sh EXPECTED_TEXT LIBRARY_DIR CLASS_PATH MAIN_CLASS
# Environment: JAVA (the JDK's java).
set -uo pipefail

expected=$1
library_dir=$2
class_path=$3
main_class=$4

ulimit -c 0
output=$("$JAVA" -Xcheck:jni -Djava.library.path="$library_dir" -cp "$class_path" "$main_class" 2>&1)
status=$?
printf '%s\n' "$output"

# 134: ended by SIGABRT, as abort() does.
if ((status != 134)); then
  echo "FAILED: the VM ended with status $status (expected an abort, 134)" >&2
  exit 1
fi
if ! grep -qxF -- "$expected" <<<"$output"; then
  echo "FAILED: missing the line: $expected" >&2
  exit 1
fi
echo "ended with status $status after: $expected"

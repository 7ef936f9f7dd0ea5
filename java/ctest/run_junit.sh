#!/usr/bin/env bash
# Runs JUnit 5 tests against libcorvanenatives.so under the VM's JNI checks.
#   run_junit.sh [--hide CLASS_FILE]... LIBRARY_DIR CLASS_PATH -- JUNIT_SELECTION...
# --hide leaves a class file (e.g. com/ostrand/dbwire/SQLiteException.class) out of
# the class path. Fails when the tests fail, when none ran, or when the VM's JNI
# checks print a warning (they print on standard output).
# Environment: JAVA, JAR (the JDK's tools), JUNIT_CONSOLE (the console launcher jar).
set -euo pipefail

hidden=()
while [[ ${1:-} == --hide ]]; do
  hidden+=("$2")
  shift 2
done
library_dir=$1
class_path=$2
shift 2
[[ ${1:-} == -- ]] && shift

# The tests compare file names that hold characters outside ASCII with Java's own
# file API, which encodes names by the locale.
export LC_ALL=C.UTF-8

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ((${#hidden[@]})); then
  # Unpack every class path entry into one folder without the hidden classes.
  unpacked=$work/classes
  mkdir -p "$unpacked"
  IFS=: read -r -a entries <<<"$class_path"
  for entry in "${entries[@]}"; do
    (cd "$unpacked" && "$JAR" xf "$entry")
  done
  for class_file in "${hidden[@]}"; do
    rm -f "$unpacked/$class_file"
  done
  class_path=$unpacked
fi

# The VM runs in the scratch folder, so that files a test makes under a
# relative name never land in the build tree.
cd "$work"
output=$work/output
status=0
"$JAVA" -Xcheck:jni -Djava.library.path="$library_dir" -jar "$JUNIT_CONSOLE" \
  --class-path "$class_path" --disable-banner --disable-ansi-colors --fail-if-no-tests \
  --details=tree "$@" 2>&1 | tee "$output" || status=$?

if grep -q -e "WARNING in native method" -e "WARNING: JNI local refs" "$output"; then
  echo "FAILED: the VM's JNI checks reported a warning" >&2
  exit 1
fi
exit "$status"

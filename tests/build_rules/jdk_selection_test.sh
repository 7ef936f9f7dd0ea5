#!/usr/bin/env bash
# The JDK that a configure chooses for the stand-in application library's VM:
# with JAVA_HOME naming a JDK, javac, java, jni.h and libjvm all come from it;
# a CORVANE_JDK_HOME without a libjvm stops the configure with a clear message.
#   jdk_selection_test.sh <source> <work folder> <a JDK home> <C compiler> <C++ compiler>
# The other JDK is a tree of links to the given one under another path, so the
# test needs no second JDK installed; each configure leaves tests and
# benchmarks out.
set -uo pipefail

source_dir=$1
work=$2
jdk=$3
configure_options=(-DCMAKE_C_COMPILER="$4" -DCMAKE_CXX_COMPILER="$5" -DCORVANE_BUILD_TESTS=OFF
  -DCORVANE_BUILD_BENCHMARKS=OFF)

rm -rf "$work"
mkdir -p "$work"
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

other_jdk=$work/other-jdk
cp -rs "$jdk" "$other_jdk" || fail "cannot link a copy of $jdk"

# A JDK named by JAVA_HOME.
if ! env JAVA_HOME="$other_jdk" cmake -S "$source_dir" -B "$work/with-java-home" "${configure_options[@]}" \
  >"$work/with-java-home.log" 2>&1; then
  cat "$work/with-java-home.log"
  fail "configure with JAVA_HOME=$other_jdk failed"
fi
cache=$work/with-java-home/CMakeCache.txt
for entry in "CORVANE_JDK_HOME:PATH=$other_jdk" "Java_JAVAC_EXECUTABLE:FILEPATH=$other_jdk/bin/javac" \
  "Java_JAVA_EXECUTABLE:FILEPATH=$other_jdk/bin/java" "JAVA_INCLUDE_PATH:PATH=$other_jdk/include" \
  "JAVA_JVM_LIBRARY:FILEPATH=$other_jdk/lib/server/libjvm.so"; do
  grep -qxF -- "$entry" "$cache" || fail "expected $entry; the cache has: $(grep "^${entry%%=*}=" "$cache")"
done
# The library is compiled against that JDK's jni.h and loads its libjvm.
commands=$work/with-java-home/compile_commands.json
library_command=$(grep '"command": .*application_library\.cpp' "$commands" | head -n 1)
jvm_define=$(grep -o 'CORVANE_JVM_LIBRARY=[^ ]*' <<<"$library_command" | tr -d '\\"')
[[ $jvm_define == "CORVANE_JVM_LIBRARY=$other_jdk/lib/server/libjvm.so" ]] ||
  fail "the stand-in application library does not load $other_jdk/lib/server/libjvm.so: $library_command"
[[ $library_command == *" -I$other_jdk/include "* ]] ||
  fail "the stand-in application library is not compiled against $other_jdk/include: $library_command"

# A CORVANE_JDK_HOME that holds no JDK.
missing=$work/no-such-jdk
if cmake -S "$source_dir" -B "$work/missing-jdk" "${configure_options[@]}" -DCORVANE_JDK_HOME="$missing" \
  >"$work/missing-jdk.log" 2>&1; then
  fail "configure with CORVANE_JDK_HOME=$missing succeeded"
fi
# CMake wraps the message's lines: compare it with its white space made single spaces.
message=$(tr -s ' \n' '  ' <"$work/missing-jdk.log")
[[ $message == *"is not a JDK: $missing/lib/server/libjvm.so does not exist"* ]] || {
  cat "$work/missing-jdk.log"
  fail "configure did not name the missing libjvm"
}

rm -rf "$work"
echo "JAVA_HOME chooses javac, java, jni.h and libjvm; a CORVANE_JDK_HOME without a JDK stops the configure"

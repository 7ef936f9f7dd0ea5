#!/usr/bin/env bash
# Installs the build into a fresh prefix and runs what it installed: the
# program through its link in bin/ (first start, ready, close, exit 0) and the
# natives library with the application's jar in a plain Java VM.
#   install_test.sh <build folder> <work folder> <corvane_window_probe>
# Environment (set by CTest): JAVA (the JDK's java), TESTS_JAR (the Java tests'
# jar, whose corvane.testing.NativeLibrary loads the natives library).
# The program runs with a runtime folder of its own and, as root, as a user id
# of its own, so that it never meets another instance. Without root, a running
# instance of this user in the channel folder the test would use makes it skip
# (exit 77).
set -uo pipefail

build=$1
work=$2
probe=$3

# As root the program runs as another user id, which must reach the installed
# tree and the probe whatever folder holds the build (a clone under /root, say):
# the work folder is then a fresh one in /tmp, open to everyone for reading.
if (($(id -u) == 0)); then
  work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-install.XXXXXX")
  cp "$probe" "$work/corvane_window_probe"
  probe=$work/corvane_window_probe
else
  rm -rf "$work"
  mkdir -p "$work"
fi
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/../common/fail_with_outputs.sh"
fail() { fail_with_outputs "$work/out" "$*"; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 || {
  cat "$work/install.log"
  fail "cmake --install failed"
}
program=$prefix/bin/Corvane
program_folder=$(dirname "$(realpath "$program")")
for file in Corvane Corvane.dll corvane-app.jar libcorvanenatives.so; do
  [[ -f $program_folder/$file ]] || fail "$file is not installed beside the program in $program_folder"
done

# The natives library and the application's jar, from the installed tree alone.
natives=$("$JAVA" -Xcheck:jni -Djava.library.path="$program_folder" \
  -cp "$program_folder/corvane-app.jar:$TESTS_JAR" corvane.testing.NativeLibrary 2>&1)
[[ $natives == "natives registered" ]] || fail "the installed natives library did not register: $natives"

# Who runs the program, and the runtime folder that is its own.
mkdir -m 777 "$work/out"
runtime=$work/runtime
mkdir -m 700 "$runtime"
as_user=()
user_id=$(id -u)
if ((user_id == 0)); then
  # A user id without a passwd entry, drawn at random so that concurrent runs never meet.
  while :; do
    user_id=$((200000 + (RANDOM * 32768 + RANDOM) % 800000 * 2))
    [[ ! -e /tmp/corvane-$user_id ]] && break
  done
  chown "$user_id" "$runtime"
  as_user=(setpriv --reuid="$user_id" --regid="$user_id" --clear-groups --)
fi
cleanup() {
  [[ -n ${pid:-} ]] && kill -9 "$pid" 2>/dev/null
  rm -rf "$work"
  ((user_id != $(id -u))) && rm -rf "/tmp/corvane-$user_id"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime
export CORVANE_APP_REPORT=$work/out/report
export CORVANE_APP_VM_OPTIONS="-Xcheck:jni -XX:-UsePerfData"
unset DISPLAY
run_probe() { "${as_user[@]}" "$probe" "$@"; }

if found=$(run_probe find); then
  echo "skipped: an instance of this user already runs ($found) where the installed program would meet it"
  exit 77
fi

(cd "$work" && exec "${as_user[@]}" "$program" >"$work/out/program.out" 2>"$work/out/program.err") &
pid=$!
run_probe wait-ready 60 >/dev/null || fail "the installed program never served its loop"
[[ $(run_probe find) == "pid $pid" ]] || fail "the instance found is not the installed program ($pid)"
grep -qxF "start module=$program_folder/Corvane thread=main#1" "$work/out/report" ||
  fail "the start method did not run in the installed program"
[[ $(run_probe close) == answered ]] || fail "the close request was not answered"
status=0
wait "$pid" || status=$?
pid=
((status == 0)) || fail "the installed program ended with $status after the close request (expected 0)"
if grep -h "WARNING in native method" "$work"/out/*.out; then fail "JNI checking warned"; fi
echo "installed into $prefix; the program ran from there and closed with 0; the natives library registered"

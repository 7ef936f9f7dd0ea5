#!/usr/bin/env bash
# Builds this project for x86_64-w64-mingw32 (cmake/toolchains/, with the
# static OpenSSL and SQLite of scripts/windows_libs.sh) and runs its test
# suites under wine64, in a fresh Wine prefix, on an Xvfb display for the
# window tests, then a crypto suite with OpenSSL configuration files planted
# where libcrypto must not read one (openssl_config_test.sh) and the hand-over
# between two processes of the program. A 64-bit build, because this kernel
# runs no 32-bit x86 program, not even under Wine. The tests that need what
# only the build host has are left out by the build (CORVANE_TESTS_LEFT_OUT in
# cmake/Windows.cmake).
#
#   run_wine_tests.sh <source dir> <work dir> <host tools dir>
#
# The host tools folder holds the generators built for this machine (stored
# names, splash bitmap). Exits 77 (skipped) when the cross compiler, wine64 or
# Xvfb is missing (scripts/setup.sh installs them).
set -uo pipefail

source_dir=$1
work=$2
host_tools=$3
triplet=x86_64-w64-mingw32
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

source "$source_dir/tests/windows/cross_build.sh"
require_tools $triplet-g++-posix $triplet-windres "$wine" "$wineserver" Xvfb
# No debugging information and light optimisation: this build only runs the
# tests. Warnings are the product build's to refuse (build_program.sh): at
# -O1 GCC 12 takes the exception class's own new and delete for a mismatch.
cross_build "$source_dir" "$work" "$host_tools" $triplet \
  -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS=-O1 -DCMAKE_C_FLAGS=-O1 -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$wine"
build=$work/build

prefix=$(mktemp -d "${TMPDIR:-/tmp}/corvane-wine.XXXXXX")
xvfb_pid=
cleanup() {
  WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$prefix"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to descriptor 3.
display_file=$prefix.display
: >"$display_file"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for ((i = 0; i < 300; i++)); do
  [[ -s $display_file ]] && break
  sleep 0.1
done
display_number=$(tr -d '[:space:]' <"$display_file")
rm -f "$display_file"
[[ -n $display_number ]] || { echo "Xvfb did not start" >&2; cat "$work/xvfb.log"; exit 1; }

export WINEPREFIX=$prefix WINEDEBUG=-all DISPLAY=:$display_number
# No Mono or Gecko for a prefix that never runs .NET or HTML.
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine sets the Windows time zone from TZ: nine hours east of UTC, so that
# local time and Coordinated Universal Time differ by a known amount.
export TZ=UTC-9
# One server for the whole run (ended in cleanup), so that each program starts at once.
"$wineserver" -p
"$wine" wineboot --init >"$work/wineboot.log" 2>&1

status=0
# One suite at a time: the window tests of several suites share the display
# and the launcher's window class.
ctest --test-dir "$build" --output-on-failure || status=1
# Suites that encrypt with every cipher, run with a configuration file that
# would leave libcrypto no cipher.
"$source_dir/tests/windows/openssl_config_test.sh" "$wine" "$build/crypto_tests.exe" \
  'CipherTable.*:CipherWriterKnownAnswers.*' "$work/openssl-config" || status=1
cd "$build/tests/windows"

# The hand-over between two processes: a running instance (instance_helper
# first) and a later start (instance_helper second), which finds it by class
# and title, sends it message 1025 with a 5000 ms time-out and ends with exit
# code 0 in every case.
fail() {
  echo "FAILED (hand-over, $1): $2" >&2
  status=1
}

# hand_over <name> <options of the first instance...>: starts the running
# instance, then the later start; sets second_status, second_ms and report.
hand_over() {
  local name=$1
  shift
  report=hand_over_$name.txt
  rm -f "$report"
  "$wine" instance_helper.exe first "$report" "$@" &
  local first_pid=$!
  for ((i = 0; i < 300; i++)); do
    grep -q '^ready' "$report" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '^ready' "$report" 2>/dev/null || fail "$name" "the running instance did not start"
  local start end
  start=$(date +%s%N)
  "$wine" instance_helper.exe second
  second_status=$?
  end=$(date +%s%N)
  second_ms=$(((end - start) / 1000000))
  "$wine" instance_helper.exe close || fail "$name" "the running instance did not take the close request"
  wait "$first_pid" || fail "$name" "the running instance ended with status $?"
  grep -q '^loop ended with 0$' "$report" || fail "$name" "the running instance's loop did not end with 0"
  echo "hand-over ($name): exit code $second_status after $second_ms ms; the running instance's JNI calls:"
  grep '^jni: ' "$report" | sed 's/^/  /' || echo "  (none)"
}

activations() {
  grep -c '^jni: Call com/qovra/app/ApplicationMain.activateApplication$' "$report"
}

hand_over running
((second_status == 0)) || fail running "the later start ended with $second_status"
(($(activations) == 1)) || fail running "the activate method ran $(activations) times, not once"
((second_ms < 5000)) || fail running "the later start took $second_ms ms"

hand_over loading loading
((second_status == 0)) || fail loading "the later start ended with $second_status"
grep -q '^jni: ' "$report" && fail loading "a hand-over before the application started made JNI calls"

hand_over unresponsive unresponsive 9000
((second_status == 0)) || fail unresponsive "the later start ended with $second_status"
((second_ms >= 4500 && second_ms < 9000)) ||
  fail unresponsive "the later start waited $second_ms ms, not the 5000 ms time-out"

"$wine" instance_helper.exe second
alone_status=$?
((alone_status == 2)) || fail alone "without a running instance the later start found one (status $alone_status)"

exit $status

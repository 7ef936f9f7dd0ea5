#!/usr/bin/env bash
# Sets up, builds and runs the program: a first start that runs the stand-in
# application, a second start that hands over to it, then a close request.
#
# It installs only the packages the program needs (scripts/setup.sh demo) and
# builds the program without tests and benchmarks in build-demo/
# (scripts/build_program.sh; JOBS sets the number of parallel jobs, default one
# per CPU), a folder that installs with `cmake --install build-demo`.
# The instance runs with a runtime folder of its own (XDG_RUNTIME_DIR, made
# here and removed afterwards), where no other instance of the program is
# found; should the probe find one there all the same, the demo stops and
# leaves it alone. It closes only the instance it started.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh demo
build=build-demo
scripts/build_program.sh "$build"

bin=$build/bin
probe=$bin/corvane_window_probe
runtime=$(mktemp -d) # mode 0700, owned by this user
first=
cleanup() {
  if [[ -n $first ]]; then
    kill "$first" 2>/dev/null || true
    wait "$first" 2>/dev/null || true
  fi
  rm -rf "$runtime"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$runtime

stop() {
  echo "demo: $* The demo leaves it alone and stops; close it and run the demo again." >&2
  exit 1
}
if running=$("$probe" find); then
  stop "an instance of Corvane already runs ($running) where the demo's instance would run."
fi

echo "== First start of Corvane"
"$bin/Corvane" &
first=$!
"$probe" wait-ready 60 >/dev/null
# Should another instance have come up meanwhile, the first start handed over
# to it: that instance is not the demo's to talk to.
if [[ $("$probe" find) != "pid $first" ]]; then
  first_status=0
  wait "$first" || first_status=$?
  first=
  stop "the instance that answers is not the one the demo started (which exited with $first_status)."
fi

echo "== Second start: it hands over to the running instance"
second_status=0
"$bin/Corvane" || second_status=$?
echo "second start exited with $second_status"

echo "== Close request to the running instance"
"$probe" close >/dev/null
first_status=0
wait "$first" || first_status=$?
first=
echo "first instance exited with $first_status"
((second_status == 0 && first_status == 0))

#!/usr/bin/env bash
# Sets up, builds and runs the program: a first start that runs the stand-in
# application, a second start that hands over to it, then a close request.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

bin=build/bin
echo "== First start of Corvane"
"$bin/Corvane" &
first=$!
trap 'kill "$first" 2>/dev/null || true' EXIT
"$bin/corvane_window_probe" wait-ready 60 >/dev/null
echo "== Second start: it hands over to the running instance"
"$bin/Corvane"
echo "second start exited with $?"
echo "== Close request to the running instance"
"$bin/corvane_window_probe" close >/dev/null
status=0
wait "$first" || status=$?
trap - EXIT
echo "first instance exited with $status"

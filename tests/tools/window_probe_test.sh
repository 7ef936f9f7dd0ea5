#!/usr/bin/env bash
# The window probe's command line: what it accepts, what it refuses (usage on
# the error stream, exit 2) and what it says when no instance runs; looking
# makes nothing in the runtime folder.
#   window_probe_test.sh <corvane_window_probe>
# Every case names a title of its own, which no instance holds, and runs with
# a private runtime folder of its own, so the test never reaches a running
# instance of the program nor leaves anything in the user's channel folder.
set -uo pipefail

probe=$1
title="probe-test-$$-$RANDOM$RANDOM"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work
failures=0

# check <expected status> <expected stdout: exact text, "usage" or ""> <expected stderr: "usage" or ""> <args...>
check() {
  local want_status=$1 want_out=$2 want_err=$3
  shift 3
  "$probe" "$@" >"$work/out" 2>"$work/err"
  local status=$?
  local out err problem=""
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  ((status == want_status)) || problem+=" status $status (expected $want_status);"
  case $want_out in
    usage) [[ $out == usage:* ]] || problem+=" no usage on stdout;" ;;
    *) [[ $out == "$want_out" ]] || problem+=" stdout '$out' (expected '$want_out');" ;;
  esac
  case $want_err in
    usage) [[ $err == usage:* ]] || problem+=" no usage on stderr;" ;;
    *) [[ -z $err ]] || problem+=" unexpected stderr '$err';" ;;
  esac
  if [[ -n $problem ]]; then
    echo "FAILED: corvane_window_probe $*:$problem"
    failures=$((failures + 1))
  fi
}

# Help.
check 0 usage "" --help
check 0 usage "" -h
check 0 usage "" --title "$title" --help

# Command lines that are not one of the usage's forms.
check 2 "" usage
check 2 "" usage --title "$title"
check 2 "" usage --title "$title" frobnicate
check 2 "" usage --title "$title" send
check 2 "" usage --title "$title" send hello
check 2 "" usage --title "$title" send ""
check 2 "" usage --title "$title" send -1
check 2 "" usage --title "$title" send +16
check 2 "" usage --title "$title" send " 16"
check 2 "" usage --title "$title" send 16abc
check 2 "" usage --title "$title" send 0x
check 2 "" usage --title "$title" send 0x40g
check 2 "" usage --title "$title" send 4294967296
check 2 "" usage --title "$title" send 99999999999999999999999
check 2 "" usage --title "$title" send 1025 soon
check 2 "" usage --title "$title" send 1025 100 extra
check 2 "" usage --title "$title" wait-ready x
check 2 "" usage --title "$title" wait-ready -5
check 2 "" usage --title "$title" wait-ready 1 2
check 2 "" usage --title "$title" find extra
check 2 "" usage --title "$title" close now
check 2 "" usage --title "$title" --help extra

# Well-formed commands while no instance holds the title.
check 1 "no instance" "" --title "$title" find
check 1 "no instance" "" --title "$title" close
check 1 "no instance" "" --title "$title" send 1025
check 1 "no instance" "" --title "$title" send 0x401 100
check 1 "no instance" "" --title "$title" send 4294967295 0

# wait-ready gives up after the given time with a line on the error stream.
"$probe" --title "$title" wait-ready 0 >"$work/out" 2>"$work/err"
status=$?
if ((status != 1)) || ! grep -q "no instance served its loop in time" "$work/err"; then
  echo "FAILED: wait-ready 0 without an instance: status $status, stderr '$(cat "$work/err")'"
  failures=$((failures + 1))
fi

# Looking for an instance makes nothing: the channel folder is made by the
# first start of the program, which listens there.
if [[ -e $work/corvane ]]; then
  echo "FAILED: looking for an instance made $work/corvane"
  failures=$((failures + 1))
fi

if ((failures > 0)); then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"

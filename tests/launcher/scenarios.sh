#!/usr/bin/env bash
# End-to-end scenarios of the program: each copies Corvane, the stand-in
# application library and the application jar into a folder of its own and
# starts them as a user id of its own (so that scenarios running in parallel,
# or a developer's own instance, never meet), then checks exit codes, the
# application's report lines and the program's output.
#
#   scenarios.sh <scenario>
# Environment (set by CTest): BIN_DIR (Corvane, Corvane.dll, corvane-app.jar,
# corvane_window_probe), INCOMPLETE_LIBRARY (a Corvane.dll without its VM
# creation entry), INCOMPLETE_CRYPTO_JAR (a jar whose NativeCrypto lacks one
# native), JAR (the JDK's jar tool), SPLASH_BMP (the splash bitmap file).
# Needs root (to run as other user ids); exits 77 (skipped) otherwise.
set -uo pipefail

scenario=$1
if [[ $(id -u) -ne 0 ]]; then
  echo "skipped: the scenarios run the program as other user ids, which needs root"
  exit 77
fi

scenarios=(start hand_over hand_over_while_loading unresponsive_instance stale_channel no_library
  missing_entry_point vm_refuses_arguments missing_database_class incomplete_crypto missing_transport_class
  missing_main_class pending_exceptions instance_titles two_users squatted_folder splash simultaneous_starts
  close_while_natives_run squatted_folder_with_runtime_folder runtime_folder_without_variable restrictive_umask
  runtime_folder_without_room no_folder_can_be_made)
index=-1
for i in "${!scenarios[@]}"; do
  [[ ${scenarios[$i]} == "$scenario" ]] && index=$i
done
if ((index < 0)); then
  echo "unknown scenario $scenario" >&2
  exit 2
fi
# Scenarios that mount file systems run in a mount namespace of their own, so
# that their mounts vanish with them however they end.
case $scenario in
  runtime_folder_without_room | no_folder_can_be_made)
    if [[ -z ${CORVANE_SCENARIO_NAMESPACE:-} ]]; then
      if ! unshare --mount true 2>/dev/null; then
        echo "skipped: $scenario mounts file systems in a mount namespace of its own, which needs the right to mount"
        exit 77
      fi
      CORVANE_SCENARIO_NAMESPACE=1 exec unshare --mount --propagation private bash "$0" "$scenario"
    fi
    ;;
esac
# Two user ids without a passwd entry (the instance title falls back to "#<uid>"),
# drawn at random so that concurrent runs of the same scenario never meet.
while :; do
  uid=$((200000 + (RANDOM * 32768 + RANDOM) % 800000 * 2))
  other_uid=$((uid + 1))
  [[ ! -e /tmp/corvane-$uid && ! -e /tmp/corvane-$other_uid && ! -e /run/user/$uid && ! -e /run/user/$other_uid ]] &&
    break
done

work=$(mktemp -d /tmp/corvane-scenario.XXXXXX)
chmod 755 "$work"
mkdir -m 777 "$work/out" "$work/vm"
report=$work/out/report
pids=()
xvfb_pid=
made_run_user=
tmp_read_only=

cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  # The scenario's own mounts go first, or what is under them could not be removed.
  [[ -n $tmp_read_only ]] && umount -l /tmp
  if [[ -n ${CORVANE_SCENARIO_NAMESPACE:-} ]]; then
    findmnt -rn -o TARGET | grep "^$work" | sort -r | while read -r target; do umount -l "$target"; done
  fi
  rm -rf "$work" "/tmp/corvane-$uid" "/tmp/corvane-$other_uid" "/run/user/$uid" "/run/user/$other_uid"
  [[ -n $made_run_user ]] && rmdir /run/user 2>/dev/null
}
trap cleanup EXIT
rm -rf "/tmp/corvane-$uid" "/tmp/corvane-$other_uid"

source "$(dirname "$0")/../common/fail_with_outputs.sh"
fail() { fail_with_outputs "$work/out" "($scenario) $*"; }

# Every start runs with JNI checking; its warnings go to the standard output.
export CORVANE_APP_VM_OPTIONS="-Xcheck:jni -XX:-UsePerfData"
export CORVANE_APP_REPORT=$report
# No runtime folder (XDG_RUNTIME_DIR unset, no /run/user/<uid>) unless a scenario
# makes one: the channel then lives in /tmp/corvane-<uid>.
unset DISPLAY XDG_RUNTIME_DIR

# Settings for one start whose VM logs every native method registered through
# RegisterNatives to $natives_log; its start method then reports what it finds there.
natives_log=$work/vm/natives.log
log_natives=("CORVANE_APP_VM_OPTIONS=$CORVANE_APP_VM_OPTIONS -Xlog:jni+resolve=debug:file=$natives_log"
  "CORVANE_APP_NATIVES_LOG=$natives_log")

# The application's classes in the order of their registrations in $natives_log,
# each with the number of natives it received: "NativeDb 13, NativeStmt 20, ...".
registered_classes() {
  grep -o 'Registering JNI native method com\.\(ostrand\|qovra\)\.[A-Za-z.]*' "$natives_log" 2>/dev/null |
    sed 's/.*\.\([A-Za-z]*\)\.[A-Za-z]*$/\1/' | uniq -c |
    awk '{ printf "%s%s %s", (NR > 1 ? ", " : ""), $2, $1 }'
}

# install <folder> [without-library|incomplete-library]
install() {
  local dir=$1
  mkdir -p "$dir"
  cp "$BIN_DIR/Corvane" "$BIN_DIR/corvane-app.jar" "$dir/"
  case ${2:-} in
    without-library) ;;
    incomplete-library) cp "$INCOMPLETE_LIBRARY" "$dir/Corvane.dll" ;;
    *) cp "$BIN_DIR/Corvane.dll" "$dir/" ;;
  esac
  chmod -R a+rX "$dir"
}

# A jar without one class file: jar_without <folder> <class path inside the jar>
jar_without() {
  local unpacked=$work/unpacked
  rm -rf "$unpacked" && mkdir "$unpacked"
  (cd "$unpacked" && "$JAR" xf "$1/corvane-app.jar" && rm "$2" && "$JAR" cf "$1/corvane-app.jar" .) ||
    fail "cannot build the jar without $2"
  chmod a+r "$1/corvane-app.jar"
}

# The jar with one class file taken from another jar: jar_with_class_from <folder> <jar> <class path>
jar_with_class_from() {
  local unpacked=$work/unpacked
  rm -rf "$unpacked" && mkdir "$unpacked"
  (cd "$unpacked" && "$JAR" xf "$1/corvane-app.jar" && "$JAR" xf "$2" "$3" && "$JAR" cf "$1/corvane-app.jar" .) ||
    fail "cannot build the jar with $3 from $2"
  chmod a+r "$1/corvane-app.jar"
}

as() {
  local user=$1
  shift
  setpriv --reuid="$user" --regid="$user" --clear-groups -- "$@"
}

# write_whole <file> <text>: writes the text as the file's one line under
# another name, then renames that into place, so that a reader waiting for the
# file to exist never reads it before its text is in (a redirection makes the
# file empty first and writes the text after).
write_whole() {
  echo "$2" >"$1.part" && mv -f "$1.part" "$1"
}

# start <name> <user> <folder> [VAR=value...]: the program in the background.
start() {
  local name=$1 user=$2 dir=$3
  shift 3
  (
    cd "$work" || exit
    # env and setpriv replace themselves with the program, so $! is the program's own id.
    env "$@" setpriv --reuid="$user" --regid="$user" --clear-groups -- "$dir/Corvane" \
      >"$work/out/$name.out" 2>"$work/out/$name.err" &
    echo $! >"$work/$name.pid"
    wait $!
    write_whole "$work/out/$name.status" $?
  ) &
  # echo writes the pid in one write, so a pid file that is not empty is whole.
  for ((i = 0; i < 100; i++)); do [[ -s $work/$name.pid ]] && break; sleep 0.05; done
  pids+=("$(cat "$work/$name.pid")")
}

# run <name> <user> <folder> [VAR=value...]: the program in the foreground; prints its exit status.
run() {
  local name=$1 user=$2 dir=$3
  shift 3
  (cd "$work" && env "$@" setpriv --reuid="$user" --regid="$user" --clear-groups -- "$dir/Corvane" \
    >"$work/out/$name.out" 2>"$work/out/$name.err")
  echo $?
}

# wait_status <name> [seconds]: waits for a background start to end; prints its exit status.
wait_status() {
  local file=$work/out/$1.status
  for ((i = 0; i < ${2:-60} * 10; i++)); do
    [[ -f $file ]] && { cat "$file"; return; }
    sleep 0.1
  done
  echo "none"
}

wait_for_report() {
  for ((i = 0; i < 600; i++)); do
    grep -qx -- "$1" "$report" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "no report line \"$1\""
}

probe() {
  local user=$1
  shift
  as "$user" "$BIN_DIR/corvane_window_probe" "$@"
}

ready() { probe "${2:-$uid}" --title "CorvaneApp:#${2:-$uid}" wait-ready 60 >/dev/null || fail "$1 never served its loop"; }

close_and_expect_zero() {
  probe "${2:-$uid}" --title "CorvaneApp:#${2:-$uid}" close >/dev/null || fail "close request to $1 not answered"
  local status
  status=$(wait_status "$1")
  [[ $status == 0 ]] || fail "$1 ended with $status after the close request (expected 0)"
}

count() { grep -c -x -- "$1" "$report" 2>/dev/null; }

expect_no_jni_warnings() {
  if grep -h "WARNING in native method" "$work"/out/*.out; then fail "JNI checking warned"; fi
}

expect_abort() {
  local status=$1 name=$2
  [[ $status == 134 ]] || fail "$name ended with $status (expected an abort, 134)"
}

pixel() {
  /usr/bin/convert "$1" -crop "1x1+$2+$3" +repage -format '%[fx:int(255*r+.5)],%[fx:int(255*g+.5)],%[fx:int(255*b+.5)]' info:
}

app=$work/app
case $scenario in
  start)
    install "$app"
    start first "$uid" "$app" "${log_natives[@]}"
    ready first
    wait_for_report "started"
    # The start method's first act reports what the VM had registered: all 48
    # natives, class by class in the fixed order, every declared native among them.
    registered="registered NativeDb 13, NativeStmt 20, NativeCrypto 11, SecureTransportManager 4"
    [[ $(sed -n 1p "$report") == "$registered" ]] ||
      fail "not all 48 natives registered in order before the start method"
    [[ $(sed -n 2p "$report") == "declared 48, unregistered none" ]] || fail "a declared native was not registered"
    # The one VM option: the program's full path.
    [[ $(sed -n 3p "$report") == "start module=$(realpath "$app/Corvane") thread=main#1" ]] ||
      fail "qvr.module is not the program's full path, or the start method ran off the main thread"
    for step in database transport "master key" shred; do
      wait_for_report "$step ok"
    done
    grep -q "Corvane stand-in application" "$work/out/first.out" || fail "no demonstration output"
    close_and_expect_zero first
    expect_no_jni_warnings
    ;;

  hand_over)
    install "$app"
    # A copy without the application library: a start from it that tried to load it would abort.
    install "$work/copy" without-library
    start first "$uid" "$app"
    ready first
    status=$(run second "$uid" "$work/copy")
    [[ $status == 0 ]] || fail "second start ended with $status (134: it loaded the library)"
    [[ ! -s $work/out/second.out && ! -s $work/out/second.err ]] || fail "the second start ran the application"
    wait_for_report "activate 1 thread=main#1 startThread=main#1"
    status=$(run third "$uid" "$app")
    [[ $status == 0 ]] || fail "third start ended with $status"
    wait_for_report "activate 2 thread=main#1 startThread=main#1"
    [[ $(count "start module=$app/Corvane thread=main#1") == 1 ]] || fail "more than one instance started"
    close_and_expect_zero first
    [[ $(grep -c "^activate" "$report") == 2 ]] || fail "not exactly one activation per hand-over"
    expect_no_jni_warnings
    ;;

  hand_over_while_loading)
    install "$app"
    # The first stays in its loading phase (hidden window made, application not yet started) for 10 s.
    start first "$uid" "$app" CORVANE_APP_INIT_DELAY_MS=10000
    wait_for_report "initialising"
    status=$(run second "$uid" "$app")
    [[ $status == 0 ]] || fail "second start ended with $status"
    ready first
    wait_for_report "started"
    [[ $(grep -c "^activate" "$report") == 0 ]] || fail "the early hand-over activated the application"
    status=$(run third "$uid" "$app")
    [[ $status == 0 ]] || fail "third start ended with $status"
    wait_for_report "activate 1 thread=main#1 startThread=main#1"
    close_and_expect_zero first
    ;;

  unresponsive_instance)
    install "$app"
    # The first's start method does not return, so it takes no message.
    start first "$uid" "$app" CORVANE_APP_HOLD="$work/out/release"
    wait_for_report "holding"
    started_at=$SECONDS
    status=$(run second "$uid" "$app")
    [[ $status == 0 ]] || fail "second start ended with $status"
    ((SECONDS - started_at < 30)) || fail "the second start waited far beyond its time-out"
    touch "$work/out/release"
    ready first
    [[ $(grep -c "^activate" "$report") == 0 ]] || fail "a hand-over whose sender gave up was delivered late"
    close_and_expect_zero first
    ;;

  stale_channel)
    install "$app"
    start first "$uid" "$app"
    ready first
    kill -9 "$(cat "$work/first.pid")"
    [[ $(wait_status first) == 137 ]] || fail "the first instance was not killed"
    # The dead instance's socket is still there; the next start must become the instance.
    start second "$uid" "$app"
    ready second
    [[ $(count "start module=$app/Corvane thread=main#1") == 2 ]] || fail "the second start did not run the application"
    close_and_expect_zero second
    ;;

  no_library)
    install "$app" without-library
    status=$(run first "$uid" "$app")
    expect_abort "$status" "a start without the application library"
    [[ ! -s $report ]] || fail "the application ran"
    probe "$uid" --title "CorvaneApp:#$uid" find >/dev/null && fail "the aborted instance is still findable"
    ;;

  missing_entry_point)
    install "$app" incomplete-library
    status=$(run first "$uid" "$app")
    [[ $status == 1 ]] || fail "a library without its VM creation entry gave $status (expected 1)"
    ;;

  vm_refuses_arguments)
    install "$app"
    status=$(run first "$uid" "$app" CORVANE_APP_VM_OPTIONS=-Xcorvane-no-such-option)
    [[ $status == 1 ]] || fail "a VM refusing its arguments gave $status (expected 1)"
    [[ ! -s $report ]] || fail "the application ran"
    ;;

  missing_database_class)
    install "$app"
    jar_without "$app" com/ostrand/dbwire/NativeDb.class
    status=$(run first "$uid" "$app" "${log_natives[@]}")
    expect_abort "$status" "a start without NativeDb"
    grep -qx "Unable to find class com/ostrand/dbwire/NativeDb" "$work/out/first.err" || fail "no missing-class line"
    [[ -s $natives_log ]] || fail "the VM wrote no log"
    [[ -z $(registered_classes) ]] || fail "natives were registered: $(registered_classes)"
    [[ ! -s $report ]] || fail "the application ran"
    ;;

  incomplete_crypto)
    # NativeCrypto lacks one native: its registration is refused, the VM's error is
    # described on the error stream and cleared, and start-up goes on.
    install "$app"
    jar_with_class_from "$app" "$INCOMPLETE_CRYPTO_JAR" com/qovra/commons/crypt/NativeCrypto.class
    start first "$uid" "$app" "${log_natives[@]}"
    ready first
    wait_for_report "started"
    grep -qx "registered NativeDb 13, NativeStmt 20, NativeCrypto [0-9]*, SecureTransportManager 4" "$report" ||
      fail "the registrations did not go on past NativeCrypto"
    grep -q "NoSuchMethodError.*keyApplyKeystream" "$work/out/first.err" || fail "the refusal was not described"
    wait_for_report "transport ok"
    close_and_expect_zero first
    expect_no_jni_warnings
    ;;

  missing_transport_class)
    install "$app"
    jar_without "$app" com/qovra/commons/crypt/SecureTransportManager.class
    status=$(run first "$uid" "$app" "${log_natives[@]}")
    expect_abort "$status" "a start without SecureTransportManager"
    grep -qx "Unable to find class com/qovra/commons/crypt/SecureTransportManager" "$work/out/first.err" ||
      fail "no missing-class line"
    [[ $(registered_classes) == "NativeDb 13, NativeStmt 20, NativeCrypto 11" ]] ||
      fail "registered before the abort: $(registered_classes) (expected the database and crypto classes)"
    [[ ! -s $report ]] || fail "the application ran"
    ;;

  missing_main_class)
    install "$app"
    jar_without "$app" com/qovra/app/ApplicationMain.class
    status=$(run first "$uid" "$app")
    expect_abort "$status" "a start without ApplicationMain"
    grep -qx "Unable to find class com/qovra/app/ApplicationMain" "$work/out/first.err" || fail "no missing-class line"
    ;;

  pending_exceptions)
    install "$app"
    start first "$uid" "$app" CORVANE_APP_FAIL=start,activate
    ready first
    grep -q "IllegalStateException: asked to fail in start" "$work/out/first.err" ||
      fail "the exception of the start method was not described"
    [[ $(run second "$uid" "$app") == 0 ]] || fail "second start failed"
    wait_for_report "activate 1 thread=main#1 startThread=main#1"
    [[ $(run third "$uid" "$app") == 0 ]] || fail "third start failed"
    wait_for_report "activate 2 thread=main#1 startThread=main#1"
    [[ $(grep -c "IllegalStateException: asked to fail in activate" "$work/out/first.err") == 2 ]] ||
      fail "the exceptions of the activate method were not each described"
    close_and_expect_zero first
    expect_no_jni_warnings
    ;;

  instance_titles)
    # A user with a name gets "CorvaneApp:<name>"; one without falls back to "CorvaneApp:#<uid>".
    install "$app"
    nobody=$(id -u nobody) || fail "no user nobody"
    # One run at a time may use the shared user nobody.
    exec 9>/tmp/corvane-scenario-nobody.lock
    flock 9
    rm -rf "/tmp/corvane-$nobody"
    start named "$nobody" "$app"
    start unnamed "$uid" "$app"
    probe "$nobody" --title "CorvaneApp:nobody" wait-ready 60 >/dev/null || fail "no instance titled CorvaneApp:nobody"
    ready unnamed
    probe "$nobody" find >/dev/null || fail "the probe's own title differs from the program's (named user)"
    probe "$uid" find >/dev/null || fail "the probe's own title differs from the program's (fallback)"
    probe "$nobody" --title "CorvaneApp:nobody" close >/dev/null
    [[ $(wait_status named) == 0 ]] || fail "the named user's instance did not end with 0"
    rm -rf "/tmp/corvane-$nobody"
    close_and_expect_zero unnamed
    ;;

  two_users)
    install "$app"
    start mine "$uid" "$app"
    start theirs "$other_uid" "$app"
    ready mine
    ready theirs "$other_uid"
    # Neither user sees the other's instance, even when naming its exact title.
    probe "$uid" --title "CorvaneApp:#$other_uid" find >/dev/null && fail "one user found the other's instance"
    probe "$other_uid" --title "CorvaneApp:#$uid" find >/dev/null && fail "one user found the other's instance"
    [[ $(stat -c %a "/tmp/corvane-$uid") == 700 ]] || fail "the channel folder is not private"
    as "$other_uid" ls "/tmp/corvane-$uid" >/dev/null 2>&1 && fail "another user can list the channel folder"
    close_and_expect_zero mine
    close_and_expect_zero theirs "$other_uid"
    ;;

  squatted_folder)
    # Another user took this user's channel folder in /tmp first (a folder open to
    # all, then a link), and there is no runtime folder: no folder is usable. Each
    # start says so in one line, runs on its own and claims no hand-over; the
    # squatted place is never used, so that user can neither receive nor fake
    # this user's instance.
    install "$app"
    mkdir -m 777 "$work/theirs" && chown "$other_uid:$other_uid" "$work/theirs" || fail "cannot make the other user's folder"
    for squat in folder link; do
      rm -rf "/tmp/corvane-$uid"
      if [[ $squat == folder ]]; then
        as "$other_uid" mkdir -m 777 "/tmp/corvane-$uid" || fail "cannot squat"
        why="/tmp/corvane-$uid belongs to another user"
      else
        as "$other_uid" ln -s "$work/theirs" "/tmp/corvane-$uid" || fail "cannot plant a link"
        why="/tmp/corvane-$uid is a symbolic link"
      fi
      line="Corvane: later starts will not find this instance and will each run on their own"
      line+=" (no private folder for the window channel: XDG_RUNTIME_DIR is not set and /run/user/$uid"
      line+=" cannot be read (No such file or directory), and $why)"
      report=$work/out/report-$squat
      start "first-$squat" "$uid" "$app" CORVANE_APP_REPORT="$report"
      wait_for_report "started"
      start "second-$squat" "$uid" "$app" CORVANE_APP_REPORT="$report"
      for ((i = 0; i < 600; i++)); do [[ $(count "started") == 2 ]] && break; sleep 0.1; done
      [[ $(count "started") == 2 ]] || fail "the second start did not run on its own ($squat)"
      for name in "first-$squat" "second-$squat"; do
        [[ $(cat "$work/out/$name.err") == "$line" ]] || fail "$name did not say in one line why no later start finds it"
        grep -qi "hands\? over" "$work/out/$name.out" && fail "$name claims that later starts hand over to it"
        [[ $(wait_status "$name" 1) == none ]] || fail "$name ended"
      done
      probe "$uid" find >/dev/null && fail "an instance was found through the squatted $squat"
      [[ -z $(ls -A "$work/theirs") ]] || fail "the program used the squatted $squat"
      [[ $squat == folder && -n $(ls -A "/tmp/corvane-$uid") ]] && fail "the program used a folder owned by another user"
      kill -9 "$(cat "$work/first-$squat.pid")" "$(cat "$work/second-$squat.pid")"
      wait_status "first-$squat" >/dev/null
      wait_status "second-$squat" >/dev/null
    done
    ;;

  squatted_folder_with_runtime_folder)
    # The same squat in /tmp is harmless when the user has a private runtime
    # folder: the channel lives there, a later start finds the instance and
    # hands over, and nothing is said on the error stream.
    install "$app"
    runtime=$work/run-$uid
    mkdir -m 700 "$runtime" && chown "$uid:$uid" "$runtime" || fail "cannot make the runtime folder"
    export XDG_RUNTIME_DIR=$runtime
    as "$other_uid" mkdir -m 777 "/tmp/corvane-$uid" || fail "cannot squat"
    start first "$uid" "$app"
    ready first
    wait_for_report "started"
    status=$(run second "$uid" "$app")
    [[ $status == 0 ]] || fail "second start ended with $status"
    [[ ! -s $work/out/second.out && ! -s $work/out/second.err ]] || fail "the second start ran the application"
    wait_for_report "activate 1 thread=main#1 startThread=main#1"
    [[ -n $(find "$runtime/corvane" -maxdepth 1 -type s) ]] || fail "no channel in the runtime folder"
    [[ -z $(ls -A "/tmp/corvane-$uid") ]] || fail "the program used the squatted folder"
    close_and_expect_zero first
    [[ ! -s $work/out/first.err ]] || fail "the instance wrote to the error stream"
    ;;

  runtime_folder_without_variable)
    # A start without XDG_RUNTIME_DIR (from su, ssh or a scheduled job) keeps its
    # channel in the runtime folder the system made for the user, /run/user/<uid>,
    # as a start in the desktop session does: a later start with the variable set
    # finds it and hands over. The first start runs under umask 0277; the channel
    # folder it makes is mode 700 all the same.
    install "$app"
    # A copy without the application library: a start from it that did not hand over would abort.
    install "$work/copy" without-library
    if [[ ! -d /run/user ]]; then
      mkdir -m 755 /run/user && made_run_user=1 || fail "cannot make /run/user"
    fi
    runtime=/run/user/$uid
    mkdir -m 700 "$runtime" && chown "$uid:$uid" "$runtime" || fail "cannot make the runtime folder"
    # The report exists before, writable whatever the umask of the start.
    : >"$report" && chmod 666 "$report"
    umask_before=$(umask)
    umask 0277
    start first "$uid" "$app"
    umask "$umask_before"
    ready first
    wait_for_report "started"
    status=$(run second "$uid" "$work/copy" XDG_RUNTIME_DIR="$runtime/")
    [[ $status == 0 ]] || fail "second start ended with $status (134: it did not find the first)"
    [[ ! -s $work/out/second.out && ! -s $work/out/second.err ]] || fail "the second start ran the application"
    wait_for_report "activate 1 thread=main#1 startThread=main#1"
    [[ -n $(find "$runtime/corvane" -maxdepth 1 -type s) ]] || fail "no channel in the user's runtime folder"
    [[ $(stat -c %a "$runtime/corvane") == 700 ]] || fail "the channel folder is not mode 700"
    [[ ! -e /tmp/corvane-$uid ]] || fail "a start made /tmp/corvane-$uid"
    close_and_expect_zero first
    [[ ! -s $work/out/first.err ]] || fail "the instance wrote to the error stream"
    ;;

  restrictive_umask)
    # The channel folder in /tmp is private whatever the umask of the start that
    # makes it, and a folder of the user's that an earlier start left with another
    # mode is set back (its lock file, left read-only, still serves): either way a
    # later start finds the instance and hands over.
    install "$app"
    install "$work/copy" without-library
    umask_before=$(umask)
    for round in made_under_umask_0277 left_with_mode_500; do
      report=$work/out/report-$round
      : >"$report" && chmod 666 "$report"
      if [[ $round == made_under_umask_0277 ]]; then
        umask 0277
      else
        # As an earlier start under umask 0277 left them: the lock file without
        # write permission, the folder without it too.
        as "$uid" chmod 400 "/tmp/corvane-$uid"/*.lock || fail "cannot change the lock file's mode"
        as "$uid" chmod 500 "/tmp/corvane-$uid" || fail "cannot change the folder's mode"
      fi
      start "first-$round" "$uid" "$app" CORVANE_APP_REPORT="$report"
      umask "$umask_before"
      ready "first-$round"
      wait_for_report "started"
      status=$(run "second-$round" "$uid" "$work/copy" CORVANE_APP_REPORT="$report")
      [[ $status == 0 ]] || fail "second start ended with $status ($round; 134: it did not find the first)"
      wait_for_report "activate 1 thread=main#1 startThread=main#1"
      [[ $(stat -c %a "/tmp/corvane-$uid") == 700 ]] || fail "the channel folder is not mode 700 ($round)"
      close_and_expect_zero "first-$round"
      [[ ! -s $work/out/first-$round.err ]] || fail "the instance wrote to the error stream ($round)"
    done
    ;;

  simultaneous_starts)
    # Ten starts of one user released at the same moment: exactly one runs the
    # application, the other nine hand over to it and end with 0.
    install "$app"
    # A first start leaves behind the lock file that serialises the creation of
    # the window. Holding it while the ten start keeps each of them between its
    # search for a running instance and its window's creation: the moment where
    # starts of the same instant meet.
    start warmup "$uid" "$app"
    ready warmup
    close_and_expect_zero warmup
    locks=("/tmp/corvane-$uid"/*.lock)
    ((${#locks[@]} == 1)) && [[ -f ${locks[0]} ]] || fail "no single window lock file after the first start"
    : >"$report"
    exec 8>>"${locks[0]}"
    flock 8
    gate=$work/gate
    mkfifo -m 666 "$gate"
    for n in $(seq 1 10); do
      (
        exec 8>&-  # the lock stays with this script alone
        cd "$work" || exit
        # Each blocks opening the gate for reading until it is opened for writing,
        # then starts the program in its own process (exec keeps the id).
        setpriv --reuid="$uid" --regid="$uid" --clear-groups -- \
          bash -c 'read -r _ <"$1"; exec "$2"' gate "$gate" "$app/Corvane" \
          >"$work/out/start$n.out" 2>"$work/out/start$n.err" &
        echo $! >"$work/start$n.pid"
        wait $!
        write_whole "$work/out/start$n.status" $?
      ) &
    done
    for n in $(seq 1 10); do
      for ((i = 0; i < 100; i++)); do [[ -s $work/start$n.pid ]] && break; sleep 0.05; done
      pids+=("$(cat "$work/start$n.pid")")
    done
    sleep 0.5
    : >"$gate"
    sleep 3
    exec 8>&-
    ended=0 running=
    for ((i = 0; i < 600 && ended < 9; i++)); do
      ended=$(find "$work/out" -name 'start*.status' | wc -l)
      sleep 0.1
    done
    ((ended == 9)) || fail "$ended of the ten starts ended (expected 9)"
    for n in $(seq 1 10); do
      if [[ -f $work/out/start$n.status ]]; then
        status=$(cat "$work/out/start$n.status")
        [[ $status == 0 ]] || fail "start $n ended with $status (expected 0 after handing over)"
        [[ ! -s $work/out/start$n.out ]] || fail "start $n ran the application and ended"
      else
        running=start$n
      fi
    done
    ready "$running"
    wait_for_report "started"
    [[ $(count "start module=$app/Corvane thread=main#1") == 1 ]] || fail "more than one instance started"
    close_and_expect_zero "$running"
    expect_no_jni_warnings
    ;;

  close_while_natives_run)
    # The application leaves threads that keep calling natives (transport,
    # container, digest, shred, database) and the instance is then closed: every
    # start must end with 0, without a crash, a VM crash log or a half-written
    # line, however its threads stand at that moment.
    install "$app"
    mkdir -m 777 "$work/busy"
    for n in $(seq 1 20); do
      report=$work/out/report$n
      start "busy$n" "$uid" "$app" CORVANE_APP_REPORT="$report" CORVANE_APP_BUSY="$work/busy/$n" \
        CORVANE_APP_VM_OPTIONS="$CORVANE_APP_VM_OPTIONS -XX:ErrorFile=$work/out/hs_err_pid%p.log"
      wait_for_report "busy"
      ready "busy$n"
      probe "$uid" --title "CorvaneApp:#$uid" close >/dev/null || fail "close request to busy$n not answered"
      status=$(wait_status "busy$n" 30)
      # The VM writes its crash log where -XX:ErrorFile says, or else in /tmp.
      pid=$(cat "$work/busy$n.pid")
      [[ -f /tmp/hs_err_pid$pid.log ]] && mv "/tmp/hs_err_pid$pid.log" "$work/out/"
      crash_logs=$(ls "$work"/out/hs_err_pid*.log 2>/dev/null)
      [[ $status == 0 ]] || fail "start $n ended with $status while its threads were inside natives (expected 0)"
      if [[ -n $crash_logs ]]; then
        for log in $crash_logs; do sed -i 40q "$log"; done  # the head names the failing frame
        fail "start $n left a VM crash log: $crash_logs"
      fi
      [[ ! -s $work/out/busy$n.err ]] || fail "start $n wrote to the error stream"
      [[ $(tail -n1 "$work/out/busy$n.out") == "Start-up complete." ]] ||
        fail "start $n's output does not end with its last whole line"
      grep -q "^busy failed" "$report" && fail "a busy thread failed before the close request"
    done
    expect_no_jni_warnings
    ;;

  runtime_folder_without_room)
    # The user's runtime folder is private but cannot take the window's channel:
    # no inode for the channel folder, or for its files, or read-only with a
    # channel folder whose mode cannot be set back. The first start listens in
    # the fallback for that runtime folder under /tmp/corvane-<uid>; a later start
    # and the probe of the same runtime folder find it there, and the later
    # start hands over; a start of another runtime folder does not meet it.
    install "$app"
    # A copy without the application library: a start from it that did not hand over would abort.
    install "$work/copy" without-library
    other_runtime=$work/other-run
    mkdir -m 700 "$other_runtime" && chown "$uid:$uid" "$other_runtime" || fail "cannot make the other runtime folder"
    for kind in no-inode room-for-the-folder-only read-only; do
      runtime=$work/run-$kind
      options=mode=0700,uid=$uid,gid=$uid
      case $kind in
        no-inode) options+=,nr_inodes=1 ;;
        room-for-the-folder-only) options+=,nr_inodes=2 ;;
      esac
      mkdir "$runtime" && mount -t tmpfs -o "$options" tmpfs "$runtime" || fail "cannot mount the runtime folder ($kind)"
      if [[ $kind == read-only ]]; then
        mkdir -m 755 "$runtime/corvane" && chown "$uid:$uid" "$runtime/corvane" && mount -o remount,ro "$runtime" ||
          fail "cannot make the runtime folder read-only"
      fi
      export XDG_RUNTIME_DIR=$runtime
      rm -rf "/tmp/corvane-$uid"
      report=$work/out/report-$kind
      start "first-$kind" "$uid" "$app" CORVANE_APP_REPORT="$report"
      ready "first-$kind"
      wait_for_report "started"
      status=$(run "second-$kind" "$uid" "$work/copy")
      [[ $status == 0 ]] || fail "second start ended with $status (134: it did not find the first; $kind)"
      [[ ! -s $work/out/second-$kind.out && ! -s $work/out/second-$kind.err ]] ||
        fail "the second start ran the application ($kind)"
      wait_for_report "activate 1 thread=main#1 startThread=main#1"
      [[ -n $(find "/tmp/corvane-$uid" -mindepth 2 -maxdepth 2 -path "*/runtime-*/*" -type s) ]] ||
        fail "no channel in the fallback for the runtime folder ($kind)"
      [[ -z $(find "$runtime" -type s) ]] || fail "a channel in the runtime folder that cannot take one ($kind)"
      found=$(XDG_RUNTIME_DIR=$other_runtime probe "$uid" --title "CorvaneApp:#$uid" find)
      [[ $? == 1 && $found == "no instance" ]] || fail "a start of another runtime folder found the instance ($kind)"
      [[ ! -s $work/out/first-$kind.err ]] || fail "the instance wrote to the error stream ($kind)"
      close_and_expect_zero "first-$kind"
    done
    ;;

  no_folder_can_be_made)
    # No runtime folder and a read-only /tmp: no folder for the channel can be
    # made. The start says so in one line, naming each folder and why, and runs
    # without a findable window.
    install "$app"
    # The scenario's own folder stays writable: bound onto itself before /tmp,
    # bound with its submounts, turns read-only.
    mount --bind "$work" "$work" && mount --rbind /tmp /tmp && tmp_read_only=1 && mount -o remount,bind,ro /tmp ||
      fail "cannot make /tmp read-only"
    line="Corvane: later starts will not find this instance and will each run on their own"
    line+=" (no private folder for the window channel: XDG_RUNTIME_DIR is not set and /run/user/$uid"
    line+=" cannot be read (No such file or directory), and /tmp/corvane-$uid cannot be made (Read-only file system))"
    start first "$uid" "$app"
    wait_for_report "started"
    [[ $(cat "$work/out/first.err") == "$line" ]] || fail "the start did not name each folder and why it could not be made"
    probe "$uid" find >/dev/null && fail "an instance was found"
    kill -9 "$(cat "$work/first.pid")"
    wait_status first >/dev/null
    ;;

  splash)
    # Under a real X server: the splash shows the bitmap centred while the start
    # method runs and is gone once it has returned.
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>"$work/out/xvfb.err" &
    xvfb_pid=$!
    for ((i = 0; i < 100; i++)); do [[ -s $work/display ]] && break; sleep 0.1; done
    [[ -s $work/display ]] || fail "Xvfb did not start"
    display=:$(head -n1 "$work/display")
    xwd -root -display "$display" | /usr/bin/convert xwd:- "$work/before.png" || fail "no screenshot"
    install "$app"
    start first "$uid" "$app" DISPLAY="$display" CORVANE_APP_HOLD="$work/out/release"
    wait_for_report "holding"
    xwd -root -display "$display" | /usr/bin/convert xwd:- "$work/during.png" || fail "no screenshot"
    touch "$work/out/release"
    ready first
    xwd -root -display "$display" | /usr/bin/convert xwd:- "$work/after.png" || fail "no screenshot"
    close_and_expect_zero first
    # Centred on the 1920 x 1080 screen: popup at (1920/2 - 640/2, 1080/2 - 400/2) = (640, 340);
    # the image starts inside the 5-pixel frame.
    x0=$((640 + 5)) y0=$((340 + 5))
    for point in "0 0" "639 0" "0 399" "639 399" "320 200" "170 110" "300 200"; do
      read -r x y <<<"$point"
      expected=$(pixel "$SPLASH_BMP" "$x" "$y")
      shown=$(pixel "$work/during.png" $((x0 + x)) $((y0 + y)))
      [[ $shown == "$expected" ]] || fail "image pixel ($x, $y): screen shows $shown, bitmap has $expected"
      gone=$(pixel "$work/after.png" $((x0 + x)) $((y0 + y)))
      before=$(pixel "$work/before.png" $((x0 + x)) $((y0 + y)))
      [[ $gone == "$before" ]] || fail "the splash is still visible at ($x, $y) after the start method returned"
    done
    # Just outside the frame the screen is untouched.
    [[ $(pixel "$work/during.png" 639 339) == "$(pixel "$work/before.png" 639 339)" ]] ||
      fail "the popup is larger or placed elsewhere"
    ;;
esac
echo "passed: $scenario"

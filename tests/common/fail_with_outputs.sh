# Sourced by the test scripts that run the program: the end of a failed check.
# fail_with_outputs <output folder> <message...>: prints "FAILED: <message>" on
# the error stream, then every file of the output folder under its name, and
# exits 1.
fail_with_outputs() {
  local folder=$1 f
  shift
  echo "FAILED: $*" >&2
  for f in "$folder"/*; do
    [[ -f $f ]] && { echo "--- $(basename "$f")"; cat "$f"; }
  done
  exit 1
}

#!/usr/bin/env bash
# Checks that a program or library holds none of the names that the launcher and
# the registrations look up in the Java VM in plain text: they are stored
# scrambled (cmake/StoredNames.cmake) and unscrambled in memory at run time.
#
#   check_no_plain_names.sh <program> <source dir>
#
# A name with a '/' (a class, a signature with classes) must appear nowhere in
# the program's strings; any other name (a method, a short signature) must not
# be a string of its own, as it may be part of a longer one (the exported shred
# native's JNI name ends in "_shred"). What is read is a copy without symbol
# table and debugging information (the build host's strip reads ELF and PE
# files alike): those name functions, not stored data.
set -euo pipefail

program=$1
source_dir=$2
names=$(sed -n 's/^[A-Z_0-9]\+[ \t]\+\(.*[^ \t\r]\)[ \t\r]*$/\1/p' \
  "$source_dir"/launcher/stored_names.txt "$source_dir"/crypto/natives/stored_names.txt \
  "$source_dir"/dbbinding/stored_names.txt)
[[ -n $names ]] || { echo "no stored names found under $source_dir" >&2; exit 1; }
stripped=$(mktemp)
trap 'rm -f "$stripped"' EXIT
strip --strip-all -o "$stripped" "$program"
strings=$(strings -a -n 2 "$stripped")

found=$({
  grep -F -f <(grep / <<<"$names") <<<"$strings" || true
  grep -x -F -f <(grep -v / <<<"$names") <<<"$strings" || true
} | sort -u)
if [[ -n $found ]]; then
  echo "$program holds stored names in plain text:"
  sed 's/^/  /' <<<"$found"
  exit 1
fi
echo "$program holds none of the $(wc -l <<<"$names") stored names in plain text"

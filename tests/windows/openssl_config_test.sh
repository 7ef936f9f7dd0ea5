#!/usr/bin/env bash
# A configuration file for OpenSSL wherever the program's libcrypto could look
# for one, and a test suite that encrypts, run under Wine: the file must go
# unread. It names default properties that no cipher has (fips=yes), so that a
# libcrypto that read it could fetch no cipher. Planted at:
#  - the configuration folder that the executable names (the folder of its
#    "<folder>/cert.pem"), inside the Wine prefix when that has a drive letter;
#  - /ssl, OpenSSL's folder for a prefix of /: on Windows \ssl of the current
#    drive, which any user can create; Wine reads /ssl as the host's folder.
#    Only as root, and only when the machine has no /ssl of its own.
# What was planted is removed at the end.
#
#   openssl_config_test.sh <wine> <test executable> <gtest filter> <work dir>
#
# WINEPREFIX names the run's Wine prefix. Exits 0 when the suite passes, 1
# when not.
set -uo pipefail

wine=$1
executable=$2
filter=$3
work=$4
: "${WINEPREFIX:?WINEPREFIX names the Wine prefix of the run}"
mkdir -p "$work"

planted=()
trap 'rm -rf "${planted[@]}"' EXIT

# plant <folder>: writes openssl.cnf into the folder, making the folders that
# are missing; the first of them (or the file) is removed at exit.
plant() {
  local folder=$1 first=$1/openssl.cnf dir=$1
  grep -qs '^openssl_conf = planted_init$' "$first" && return 0
  if [[ -e $first ]]; then
    echo "FAILED: $first exists already: nothing is planted there" >&2
    return 1
  fi
  while [[ ! -e $dir ]]; do
    first=$dir
    dir=$(dirname "$dir")
  done
  planted+=("$first")
  mkdir -p "$folder" && cat >"$folder/openssl.cnf" <<'EOF'
openssl_conf = planted_init

[planted_init]
alg_section = planted_algorithms

[planted_algorithms]
default_properties = "fips=yes"
EOF
}

where=()
# The configuration folder that the executable names, if it has a drive letter.
while IFS= read -r folder; do
  if [[ $folder =~ ^([A-Za-z]):[/\\](.*)$ ]]; then
    drive=$WINEPREFIX/dosdevices/${BASH_REMATCH[1],,}:
    [[ -d $drive ]] || continue
    plant "$drive/${BASH_REMATCH[2]//\\//}" || exit 1
    where+=("$folder")
  fi
done < <(strings -a "$executable" | sed -n 's|[/\\]cert\.pem$||p' | sort -u)
if (($(id -u) != 0)); then
  echo "skipped (openssl configuration at /ssl): planting /ssl needs root"
elif [[ -e /ssl ]]; then
  echo "skipped (openssl configuration at /ssl): this machine has a /ssl of its own"
else
  plant /ssl || exit 1
  where+=(/ssl)
fi
if ((${#where[@]} == 0)); then
  echo "skipped (openssl configuration): no folder to plant a configuration file in"
  exit 0
fi

log=$work/openssl_config.log
if ! "$wine" "$executable" --gtest_filter="$filter" >"$log" 2>&1; then
  tail -n 30 "$log"
  echo "FAILED (openssl configuration): the suite fails with a configuration file at ${where[*]}" >&2
  exit 1
fi
echo "openssl configuration: unread at ${where[*]}; $(grep -m1 -E '^\[  PASSED  \]' "$log")"

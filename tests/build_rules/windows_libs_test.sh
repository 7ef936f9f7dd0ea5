#!/usr/bin/env bash
# Runs scripts/windows_libs.sh after a failed or killed run, without network or
# root: stand-ins on the PATH for apt-get, apt-cache, dpkg-query, sudo and the
# cross tools, apt's configuration (APT_CONFIG) in the work folder, and tiny
# source trees whose Configure, configure and make take no time.
#   windows_libs_test.sh <source dir> <work dir> <case>
# Cases:
#   failed_update        the first apt-get update fails (the package lock held
#                        by another apt run): that run fails, the next builds
#   entry_without_index  a deb-src entry left without its index (a run killed
#                        before its update ended): the run builds all the same
#   killed_fetch         a run killed while apt-get source unpacks: the next
#                        fetches again and builds
#   killed_build         a run killed while it makes SQLite's amalgamation: the
#                        next builds from a whole one
#   prune                folders of another recipe and of an older version go;
#                        a warm run calls no apt and keeps the chosen fallback
set -uo pipefail

source_dir=$1
work=$2
case=$3
script=$source_dir/scripts/windows_libs.sh

for tool in apt-config dpkg flock make patch perl setsid; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

rm -rf "$work"
mkdir -p "$work"/{bin,state,etc/apt/sources.list.d,etc/apt/apt.conf.d,trees,logs}
bin=$work/bin
state=$work/state
source_parts=$work/etc/apt/sources.list.d
cache=$work/cache/corvane/windows-libs
triplets=(i686-w64-mingw32 x86_64-w64-mingw32)

fail() {
  local log
  echo "FAILED ($case): $*" >&2
  for log in "$work"/logs/*; do
    echo "--- $(basename "$log")"
    cat "$log"
  done
  exit 1
}

# --- The machine: apt's configuration, what is installed, what the mirror serves.
printf 'Dir::Etc "%s";\n' "$work/etc/apt" >"$work/apt.conf"
cat >"$source_parts/debian.sources" <<'EOF'
Types: deb
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
EOF
printf '%s\n' "libssl-dev 3.0.20-1~deb12u2" "libsqlite3-dev 3.40.1-2+deb12u2" >"$state/installed"
printf '%s\n' "openssl 3.0.20-1~deb12u2" "sqlite3 3.40.1-2+deb12u2" >"$state/served"

# --- Stand-ins. apt-get update fetches an index of the deb-src entries present
# then, unless $state/failing_updates counts failures still to come; without
# an index, apt-get source and apt-cache showsrc refuse, as apt does.
cat >"$bin/apt-get" <<EOF
#!/usr/bin/env bash
state=$state
source_parts=$source_parts
trees=$work/trees
EOF
cat >>"$bin/apt-get" <<'EOF'
echo "apt-get $*" >>"$state/apt_calls"
case $1 in
  update)
    failing=$(cat "$state/failing_updates" 2>/dev/null || echo 0)
    if ((failing > 0)); then
      echo $((failing - 1)) >"$state/failing_updates"
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      exit 100
    fi
    if cat "$source_parts"/*.sources "$source_parts"/*.list 2>/dev/null | grep -qE '^(Types: .*deb-src|deb-src )'; then
      touch "$state/index"
    else
      rm -f "$state/index"
    fi
    ;;
  source)
    [[ -f $state/index ]] || { echo "E: You must put some 'deb-src' URIs in your sources.list" >&2; exit 100; }
    spec=${!#}
    package=${spec%%=*}
    version=${spec#*=}
    grep -qxF "$package $version" "$state/served" ||
      { echo "E: Can not find version '$version' of package '$package'" >&2; exit 100; }
    upstream=${version#*:}
    dir=$package-${upstream%-*}
    if [[ -e $state/hang_fetch ]]; then
      # Half unpacked: the Debian folder, not yet the upstream files.
      mkdir -p "$dir"
      cp -r "$trees/$package/debian" "$dir/"
      mv "$state/hang_fetch" "$state/hanging"
      sleep 600
    fi
    cp -r "$trees/$package" "$dir"
    ;;
  *) echo "stand-in apt-get: $1 is not expected" >&2; exit 100 ;;
esac
EOF
cat >"$bin/apt-cache" <<EOF
#!/usr/bin/env bash
state=$state
EOF
cat >>"$bin/apt-cache" <<'EOF'
echo "apt-cache $*" >>"$state/apt_calls"
[[ $1 == showsrc ]] || { echo "stand-in apt-cache: $1 is not expected" >&2; exit 100; }
[[ -f $state/index ]] || { echo "E: You must put some 'deb-src' URIs in your sources.list" >&2; exit 100; }
while read -r package version; do
  [[ $package == "$2" ]] && printf 'Package: %s\nVersion: %s\n\n' "$package" "$version"
done <"$state/served"
exit 0
EOF
cat >"$bin/dpkg-query" <<EOF
#!/usr/bin/env bash
sed -n "s/^\${!#} //p" "$state/installed"
EOF
cat >"$bin/sudo" <<'EOF'
#!/usr/bin/env bash
exec "$@"
EOF
# The cross compiler "compiles" a source into a copy of it, ar appends objects.
for triplet in "${triplets[@]}"; do
  cat >"$bin/$triplet-gcc-posix" <<'EOF'
#!/usr/bin/env bash
[[ $1 == --version ]] && { echo "$(basename "$0") (stand-in) 12"; exit 0; }
while (($#)); do
  case $1 in
    -c) source=$2; shift ;;
    -o) object=$2; shift ;;
  esac
  shift
done
cp "$source" "$object"
EOF
  cat >"$bin/$triplet-ar" <<'EOF'
#!/usr/bin/env bash
archive=$2
shift 2
cat "$@" >>"$archive"
EOF
done
chmod +x "$bin"/*

# --- The source trees, as apt-get source leaves them (Debian's patches applied).
openssl=$work/trees/openssl
mkdir -p "$openssl/debian/patches" "$openssl/include/openssl" "$openssl/crypto"
echo "patched" >"$openssl/crypto/pic.txt"
printf '%s\n' "--- a/crypto/pic.txt" "+++ b/crypto/pic.txt" "@@ -1 +1 @@" "-original" "+patched" \
  >"$openssl/debian/patches/pic.patch"
echo "/* evp.h */" >"$openssl/include/openssl/evp.h"
# Its library tells whether it was made from the whole sources with the pic
# patch taken back out.
cat >"$openssl/Configure" <<'EOF'
use File::Basename;
open(my $pic, '<', dirname($0) . '/crypto/pic.txt') or die "no crypto/pic.txt: $!";
chomp(my $state = <$pic>);
open(my $makefile, '>', 'Makefile') or die;
print $makefile "build_generated:\n",
  "\tmkdir -p include/openssl && echo '/* configuration.h */' >include/openssl/configuration.h\n",
  "libcrypto.a:\n",
  "\techo 'libcrypto of $state sources' >libcrypto.a\n";
EOF
sqlite=$work/trees/sqlite3
mkdir -p "$sqlite/debian" "$sqlite/src"
echo "/* sqlite3ext.h */" >"$sqlite/src/sqlite3ext.h"
# The amalgamation is written in two steps, between which a run can be killed.
cat >"$sqlite/configure" <<EOF
#!/bin/sh
printf '%s\n' 'sqlite3.c:' \\
  "	echo '/* amalgamation, first part */' >sqlite3.c" \\
  "	if [ -e $state/hang_build ]; then mv $state/hang_build $state/hanging; sleep 600; fi" \\
  "	echo '/* amalgamation, last part */' >>sqlite3.c" \\
  'sqlite3.h:' \\
  "	echo '/* sqlite3.h */' >sqlite3.h" >Makefile
EOF
chmod +x "$sqlite/configure"

# run_script <log name> [argument...]: runs the script as a user would, with the stand-ins.
run_script() {
  local name=$1
  shift
  PATH=$bin:$PATH APT_CONFIG=$work/apt.conf XDG_CACHE_HOME=$work/cache JOBS=2 \
    bash "$script" "$@" >"$work/logs/$name" 2>&1
}

# killed_run <log name>: starts the script in a process group of its own, waits
# until a stand-in hangs, and kills the whole group at once (SIGKILL: no trap runs).
killed_run() {
  local name=$1 i group
  PATH=$bin:$PATH APT_CONFIG=$work/apt.conf XDG_CACHE_HOME=$work/cache JOBS=2 \
    setsid bash "$script" >"$work/logs/$name" 2>&1 &
  group=$!
  for ((i = 0; i < 300; i++)); do
    [[ -e $state/hanging ]] && break
    sleep 0.1
  done
  [[ -e $state/hanging ]] || { kill -KILL -- -"$group" 2>/dev/null; fail "the run did not reach the point to kill it at"; }
  kill -KILL -- -"$group"
  wait "$group" 2>/dev/null
}

# expect_built: both targets' libraries are built, whole, and named by --print;
# nothing of the run's work is left.
expect_built() {
  local triplet folders left
  for triplet in "${triplets[@]}"; do
    folders=$(PATH=$bin:$PATH APT_CONFIG=$work/apt.conf XDG_CACHE_HOME=$work/cache \
      bash "$script" --print "$triplet" 2>&1) || fail "--print $triplet: $folders"
    grep -qx 'libcrypto of original sources' "${folders%;*}/lib/libcrypto.a" 2>/dev/null ||
      fail "${folders%;*} holds no libcrypto made from the whole sources with Debian's pic patch taken out"
    grep -q 'amalgamation, last part' "${folders#*;}/lib/libsqlite3.a" 2>/dev/null ||
      fail "${folders#*;} holds no libsqlite3.a made from a whole amalgamation"
  done
  [[ -e $cache/sources ]] && fail "the fetched sources are left in $cache/sources"
  left=$(find "$cache" -name '*.tmp*')
  [[ -z $left ]] || fail "the run left: $left"
}

# The machine serves the sources already (its own deb-src entry, indexed).
serving_sources() {
  sed -i 's/^Types: deb$/Types: deb deb-src/' "$source_parts/debian.sources"
  touch "$state/index"
}

entry=$source_parts/corvane-debian-src.sources
case $case in
  failed_update)
    echo 1 >"$state/failing_updates"
    run_script first && fail "the run whose update failed succeeded"
    [[ -e $entry ]] && fail "the deb-src entry stays without its index after the failed update"
    run_script second || fail "the run after a failed update failed"
    [[ -e $entry ]] || fail "the deb-src entry is not in place after the update succeeded"
    expect_built
    ;;
  entry_without_index)
    sed 's/^Types: deb$/Types: deb-src/' "$source_parts/debian.sources" >"$entry"
    run_script first || fail "the run after an entry left without its index failed"
    expect_built
    ;;
  killed_fetch)
    serving_sources
    touch "$state/hang_fetch"
    killed_run first
    run_script second || fail "the run after one killed during a fetch failed"
    expect_built
    ;;
  killed_build)
    serving_sources
    touch "$state/hang_build"
    killed_run first
    run_script second || fail "the run after one killed during a build failed"
    expect_built
    ;;
  prune)
    # The installed version is not served: the newest served of its line is
    # built and kept, as long as it is no older than the installed one.
    serving_sources
    printf '%s\n' "openssl 3.0.19-1~deb12u1" "openssl 3.0.21-1~deb12u1" "sqlite3 3.40.1-2+deb12u2" >"$state/served"
    run_script first || fail "the first run failed"
    expect_built
    for triplet in "${triplets[@]}"; do
      kept=$(echo "$cache/$triplet"/openssl-3.0.21-1_deb12u1-*)
      [[ -f $kept/version ]] || fail "no fallback 3.0.21 was built for $triplet"
      recipe=${kept##*-}
      # Left by other recipes and versions: the installed version's of another
      # recipe, an older version's of this recipe, a build's log.
      for stale in openssl-3.0.20-1_deb12u2-0123456789ab:3.0.20-1~deb12u2 \
        "openssl-3.0.19-1_deb12u1-$recipe:3.0.19-1~deb12u1" sqlite-3.40.0-1-0123456789ab:3.40.0-1; do
        mkdir -p "$cache/$triplet/${stale%%:*}/lib"
        echo "${stale#*:}" >"$cache/$triplet/${stale%%:*}/version"
      done
      echo "log" >"$cache/$triplet/openssl-3.0.18-1-0123456789ab.log"
    done
    rm -f "$state/apt_calls"
    run_script second || fail "the warm run failed"
    [[ -e $state/apt_calls ]] && fail "the warm run called apt: $(cat "$state/apt_calls")"
    for triplet in "${triplets[@]}"; do
      kept=$(echo "$cache/$triplet"/openssl-3.0.21-1_deb12u1-*)
      sqlite_kept=$(echo "$cache/$triplet"/sqlite-3.40.1-2_deb12u2-*)
      remaining=$(cd "$cache/$triplet" && echo *)
      [[ $remaining == "$(basename "$kept") $(basename "$sqlite_kept")" ]] ||
        fail "$triplet keeps $remaining, not only the chosen folders"
      [[ $(PATH=$bin:$PATH APT_CONFIG=$work/apt.conf XDG_CACHE_HOME=$work/cache \
        bash "$script" --print "$triplet") == "$kept;$sqlite_kept" ]] || fail "--print $triplet names other folders"
    done
    ;;
  *)
    echo "unknown case $case" >&2
    exit 2
    ;;
esac
echo "$case: passed"

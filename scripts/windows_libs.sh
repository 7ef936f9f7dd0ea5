#!/usr/bin/env bash
# The Windows builds' static OpenSSL libcrypto and SQLite, cross-built from
# Debian's own source packages of the versions that the Linux build uses, for
# each mingw-w64 target (posix thread model), into a cache outside the clone:
#
#   ${XDG_CACHE_HOME:-$HOME/.cache}/corvane/windows-libs/<triplet>/openssl-<version>-<recipe>/
#   ${XDG_CACHE_HOME:-$HOME/.cache}/corvane/windows-libs/<triplet>/sqlite-<version>-<recipe>/
#
# each with include/ and lib/, and the file version, written last: a folder
# counts as built only with it. <recipe> is a hash of the function that built
# it and of the cross compiler's version, so a changed recipe or compiler
# builds anew and an unchanged one is reused: a machine builds each once. A run
# keeps, per target and library, only the folder that it chose (see --print):
# those of other recipes and versions go.
#
#   scripts/windows_libs.sh                 builds what is missing, for every target
#   scripts/windows_libs.sh --print <triplet>
#       prints the two folders of <triplet>, separated by ';' (CMake's list
#       form, for CMAKE_FIND_ROOT_PATH); exits 1 when they are not built yet
#
# Building fetches the sources with apt-get source. Unless apt serves them
# already, it adds a deb-src entry beside the machine's Debian entry in apt's
# folder of source lists and fetches its index (needs root, like
# scripts/setup.sh); an entry whose index could not be fetched is taken back
# out, and a later run adds it again.
# The versions: the source of the installed libssl-dev and libsqlite3-dev when
# the archive still has it, else the archive's newest of the same release line
# (OpenSSL 3.0.x, SQLite 3.40.x). JOBS sets the build's parallel jobs (default:
# every processor).
set -euo pipefail

triplets=(i686-w64-mingw32 x86_64-w64-mingw32)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/corvane/windows-libs
jobs=${JOBS:-$(nproc)}

# What the product needs of OpenSSL: libcrypto alone, static, without tests
# (the product uses the default provider's ciphers only). It loads no code and
# reads no file of its own accord: no provider modules, engines or loading of
# shared objects at all, and no configuration file unless the program asks for
# one. Its built-in folders (configuration, engines, modules) are absolute,
# under C:/Program Files (which only administrators can write where C: is the
# system's drive): OpenSSL's default, /ssl and //lib, names a folder of the
# current drive, which any user can create, or of another machine. Configure takes that prefix, which is no absolute path on this
# machine, only for a cross build named by its compiler prefix. Only the
# generated headers and libcrypto are made: no libssl, no programs, no manuals.
# Debian's patch "pic" is taken back out: it makes the 32-bit assembler modules
# (DES among them) address through an ELF global offset table, which a Windows
# object cannot represent.
build_openssl() {
  local triplet=$1 source_dir=$2 prefix=$3 target
  case $triplet in
    i686-*) target=mingw ;;
    x86_64-*) target=mingw64 ;;
  esac
  local build=$prefix.build
  mkdir -p "$build"
  if [[ ! -f $source_dir/.pic-reverted ]]; then
    patch -d "$source_dir" -R -p1 -s <"$source_dir/debian/patches/pic.patch"
    touch "$source_dir/.pic-reverted"
  fi
  (
    cd "$build"
    CC=gcc-posix perl "$source_dir/Configure" "$target" no-shared no-module no-engine no-dso \
      no-autoload-config no-tests --cross-compile-prefix="$triplet-" \
      "--prefix=C:/Program Files/Corvane/OpenSSL" --libdir=lib
    make -j"$jobs" build_generated
    make -j"$jobs" libcrypto.a
  ) >"$prefix.log" 2>&1 || { tail -n 40 "$prefix.log"; return 1; }
  mkdir -p "$prefix/include/openssl" "$prefix/lib"
  cp "$source_dir"/include/openssl/*.h "$build"/include/openssl/*.h "$prefix/include/openssl/"
  cp "$build/libcrypto.a" "$prefix/lib/"
  rm -rf "$build"
}

# SQLite as the binding needs it: serialized threading (any Java thread may use
# a connection), column metadata, temporary files by default; URI file names
# off, so that a name is always a plain path. The amalgamation is made once
# from the source tree (host tools and tclsh) and compiled per target.
build_sqlite() {
  local triplet=$1 source_dir=$2 prefix=$3
  local amalgamation=$source_dir.amalgamation
  if [[ ! -f $amalgamation/sqlite3.c ]]; then
    rm -rf "$amalgamation"
    mkdir -p "$amalgamation"
    (cd "$amalgamation" && "$source_dir/configure" && make -j"$jobs" sqlite3.c sqlite3.h) \
      >"$amalgamation.log" 2>&1 || { tail -n 40 "$amalgamation.log"; return 1; }
  fi
  mkdir -p "$prefix/include" "$prefix/lib"
  "$triplet-gcc-posix" -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_TEMP_STORE=1 \
    -DSQLITE_USE_URI=0 -c "$amalgamation/sqlite3.c" -o "$prefix/sqlite3.o"
  "$triplet-ar" rcs "$prefix/lib/libsqlite3.a" "$prefix/sqlite3.o"
  rm "$prefix/sqlite3.o"
  cp "$amalgamation/sqlite3.h" "$source_dir/src/sqlite3ext.h" "$prefix/include/"
}

# candidates <source package> <installed binary package> [<versions>]: the
# source versions worth building, best first: the installed package's own, then
# the given versions (default: the archive's) of the same release line, newest
# first. (A mirror may list a version whose files it does not hold yet.)
candidates() {
  local package=$1 installed_package=$2 installed line candidate
  installed=$(dpkg-query -W -f='${source:Version}' "$installed_package")
  line=$(sed -E 's/^([0-9]+:)?([0-9]+\.[0-9]+)\..*/\2/' <<<"$installed")
  echo "$installed"
  local others=${3-$(apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p')}
  for candidate in $others; do
    [[ $candidate != "$installed" && ${candidate#*:} == "$line".* ]] && echo "$candidate"
  done | sort -u | sort -r -V
}

# folder <triplet> <library> <version>
folder() {
  local triplet=$1 library=$2 version=$3 recipe
  recipe=$({ declare -f "build_$library"; "$triplet-gcc-posix" --version | head -n 1; } | sha256sum | cut -c1-12)
  echo "$cache/$triplet/$library-${version//[:~+]/_}-$recipe"
}

# built <triplet> <library> <source package> <installed binary package>: the
# folder of the best candidate built with the current recipe, if any.
built() {
  local triplet=$1 library=$2 package=$3 installed_package=$4 versions=() candidate dir
  for dir in "$cache/$triplet/$library"-*; do
    [[ -f $dir/version ]] && versions+=("$(<"$dir/version")")
  done
  while read -r candidate; do
    dir=$(folder "$triplet" "$library" "$candidate")
    [[ -f $dir/version ]] && { echo "$dir"; return 0; }
  done < <(candidates "$package" "$installed_package" "${versions[*]}")
  return 1
}

if [[ ${1:-} == --print ]]; then
  triplet=${2:?usage: $0 --print <triplet>}
  if ! openssl_prefix=$(built "$triplet" openssl openssl libssl-dev) ||
    ! sqlite_prefix=$(built "$triplet" sqlite sqlite3 libsqlite3-dev); then
    echo "the Windows libraries for $triplet are not built: run scripts/windows_libs.sh" >&2
    exit 1
  fi
  echo "$openssl_prefix;$sqlite_prefix"
  exit 0
fi
(($# == 0)) || { echo "usage: $0 [--print <triplet>]" >&2; exit 2; }

for triplet in "${triplets[@]}"; do
  if ! command -v "$triplet-gcc-posix" >/dev/null; then
    echo "$triplet-gcc-posix is not installed (scripts/setup.sh installs it): no Windows libraries built"
    exit 0
  fi
done

mkdir -p "$cache"
exec 9>"$cache/lock"
flock 9
# What a run leaves while it works: the fetched sources and the folders of the
# libraries it builds (<folder>.tmp*). Under the lock no other run is at work,
# so any found now are those of a run that was killed before its exit trap
# could run: half-fetched sources or a half-made amalgamation must not be
# taken for finished ones.
sources=$cache/sources
rm -rf "$sources" "$cache"/*/*.tmp*
trap 'rm -rf "$sources"' EXIT

# require_sources <source package>: makes apt-get source serve the package's
# sources, once. Unless apt serves them already, it adds deb-src entries for
# the machine's own Debian entries: those of debian.sources (deb822 form) or,
# on a machine set up with the one-line form, those of sources.list. An entry
# counts only with its index: one whose update failed (the package lock held
# by another apt run, the mirror away) would make apt-get source refuse every
# version, so it is taken back out, and a later run adds it again.
sources_ready=
require_sources() {
  local package=$1
  [[ -n $sources_ready ]] && return 0
  if [[ -n $(apt-cache showsrc "$package" 2>/dev/null | sed -n 's/^Version: //p') ]]; then
    sources_ready=1
    return 0
  fi
  local sudo_cmd=() source_parts one_line entry
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  eval "$(apt-config shell source_parts Dir::Etc::sourceparts/d one_line Dir::Etc::sourcelist/f)"
  local debian=${source_parts%/}/debian.sources
  entry=${source_parts%/}/corvane-debian-src
  if [[ -f $debian ]]; then
    entry+=.sources
    sed 's/^Types: deb$/Types: deb-src/' "$debian" | "${sudo_cmd[@]}" tee "$entry" >/dev/null
  elif [[ -f $one_line ]] && grep -q '^deb ' "$one_line"; then
    entry+=.list
    sed -n 's/^deb /deb-src /p' "$one_line" | "${sudo_cmd[@]}" tee "$entry" >/dev/null
  else
    echo "neither $debian nor $one_line names the Debian suites to fetch sources from" >&2
    return 1
  fi
  if ! "${sudo_cmd[@]}" apt-get update >&2; then
    "${sudo_cmd[@]}" rm -f "$entry"
    echo "apt-get update failed: $entry is taken back out until a run whose update succeeds" >&2
    return 1
  fi
  sources_ready=1
}

# fetch <package> <version>: unpacks the Debian source into $sources and prints
# its folder; fails when the mirror does not serve it.
fetch() {
  local package=$1 version=$2 upstream
  upstream=${version#*:}
  upstream=${upstream%-*}
  local dir=$sources/$package-$upstream
  if [[ ! -d $dir ]]; then
    echo "fetching the Debian source of $package $version" >&2
    mkdir -p "$sources"
    (cd "$sources" && apt-get source -q "$package=$version") >"$sources/$package.log" 2>&1 || {
      rm -rf "$dir"
      return 1
    }
  fi
  echo "$dir"
}

# keep_only <triplet> <library> <folder>: removes the library's other folders
# for the target, those of other recipes and versions.
keep_only() {
  local triplet=$1 library=$2 kept=$3 dir
  for dir in "$cache/$triplet/$library"-*; do
    [[ -e $dir && $dir != "$kept" ]] || continue
    echo "removing $dir"
    rm -rf "$dir"
  done
}

# provide <library> <source package> <installed binary package>: builds, for
# every target that lacks it, the best candidate that the mirror serves, and
# keeps only that. A target needs nothing (and no network) when the cache holds
# the installed package's version, or a newer one of its line (built when the
# mirror no longer served the installed one).
provide() {
  local library=$1 package=$2 installed_package=$3 triplet candidate prefix source_dir start installed have
  installed=$(dpkg-query -W -f='${source:Version}' "$installed_package")
  for triplet in "${triplets[@]}"; do
    if have=$(built "$triplet" "$library" "$package" "$installed_package") &&
      dpkg --compare-versions "$(<"$have/version")" ge "$installed"; then
      keep_only "$triplet" "$library" "$have"
      continue
    fi
    require_sources "$package" || exit 1
    local done_here=
    while read -r candidate; do
      prefix=$(folder "$triplet" "$library" "$candidate")
      if [[ -f $prefix/version ]]; then
        done_here=1
        break
      fi
      if ! source_dir=$(fetch "$package" "$candidate" </dev/null); then
        echo "  not served: $(grep -m1 -E '^E:' "$sources/$package.log" || true)"
        continue
      fi
      echo "building $library $candidate for $triplet"
      start=$SECONDS
      rm -rf "$prefix" "$prefix.tmp" "$prefix.tmp.build"
      "build_$library" "$triplet" "$source_dir" "$prefix.tmp" </dev/null
      # The version last, then the whole folder into place at once: a folder
      # counts as built only when it is complete.
      echo "$candidate" >"$prefix.tmp/version"
      mv -T "$prefix.tmp" "$prefix"
      rm -f "$prefix.tmp.log"
      echo "  $prefix ($((SECONDS - start)) s)"
      done_here=1
      break
    done < <(candidates "$package" "$installed_package")
    if [[ -z $done_here ]]; then
      echo "no source of $package for the ${installed_package}'s release line could be fetched" >&2
      exit 1
    fi
    keep_only "$triplet" "$library" "$prefix"
  done
}

provide openssl openssl libssl-dev
provide sqlite sqlite3 libsqlite3-dev

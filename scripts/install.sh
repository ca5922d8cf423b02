#!/usr/bin/env bash
# make install and make uninstall:
#   scripts/install.sh install BUILD_DIR PREFIX [DESTDIR]
#   scripts/install.sh uninstall PREFIX [DESTDIR]
# install puts what BUILD_DIR holds under DESTDIR/PREFIX, after bringing it up to date as the
# user the build belongs to, so a `sudo make install` after the user's own `make` leaves
# nothing owned by root in the user's tree; it builds nothing from scratch. It keeps a record
# of every file it put down and every folder it made in PREFIX/share/torvik/installed-files;
# uninstall takes away exactly those and needs no build.
set -euo pipefail
usage() {
  echo "usage: install.sh install BUILD_DIR PREFIX [DESTDIR] | uninstall PREFIX [DESTDIR]" >&2
  exit 2
}
action=${1:-}
case $action in
  install) build=${2:-} prefix=${3:-} destdir=${4:-} ;;
  uninstall) build='' prefix=${2:-} destdir=${3:-} ;;
  *) usage ;;
esac
[ -n "$prefix" ] || usage
# /usr/local/ and /usr/local are one prefix.
[ "$prefix" = / ] || prefix=${prefix%/}
target="$destdir$prefix"
stage=
record_dir=share/torvik
record="$target/$record_dir/installed-files"
# The same command line again, for the hints below.
again="make $action PREFIX=$prefix${destdir:+ DESTDIR=$destdir}"

# A target this user cannot write: the line to use instead, with sudo or with su.
check_writable() {
  local probe=$target
  while [ ! -e "$probe" ]; do probe=$(dirname "$probe"); done
  [ -w "$probe" ] && return 0
  echo "make $action: $probe is not writable for you; run: sudo $again" >&2
  echo "  (where there is no sudo, as root: su -c '$again')" >&2
  exit 1
}

# A record line names a path below the target; a folder above it is only ever "..".
safe_entry() {
  case /$1/ in
    */../*) [ "$2" = dir ] && [[ $1 =~ ^\.\.(/\.\.)*$ ]] ;;
    *) true ;;
  esac
}

do_uninstall() {
  if [ ! -f "$record" ]; then
    echo "make uninstall: nothing installed under $target (no $record_dir/installed-files)" >&2
    exit 1
  fi
  check_writable
  local files=() folders=() kind path
  while read -r kind path; do
    safe_entry "$path" "$kind" || continue
    case $kind in file) files+=("$path") ;; dir) folders+=("$path") ;; esac
  done <"$record"
  # A file that will not go keeps the record, so that the same command finishes the job later.
  local failed=()
  for path in "${files[@]}"; do
    [ "$path" = "$record_dir/installed-files" ] && continue
    rm -f -- "$target/$path" 2>/dev/null || failed+=("$target/$path")
  done
  if [ ${#failed[@]} -gt 0 ]; then
    echo "make uninstall: cannot remove ${failed[*]}; the rest is gone, run $again again" >&2
    exit 1
  fi
  rm -f -- "$record"
  # The folders were recorded as they were made, outermost first: taken away innermost first.
  local i kept=()
  for ((i = ${#folders[@]} - 1; i >= 0; i--)); do
    path=$(realpath -ms -- "$target/${folders[i]}")
    [ -d "$path" ] || continue
    rmdir -- "$path" 2>/dev/null || kept+=("$path")
  done
  echo "Removed from $target what make install put there (${#files[@]} files)"
  for path in "${kept[@]}"; do echo "  kept $path: it holds other files" >&2; done
  return 0
}

# The build must hold the four programs, made for this PREFIX; it is brought up to date first,
# as the user it belongs to, so that what is installed is what the sources say and no file in
# the user's tree becomes root's.
check_build() {
  local program make=make owner log configured
  [ "$prefix" = /usr/local ] || make="make PREFIX=$prefix"
  for program in flagmgr flagdoor doscmd pkzip; do
    if [ ! -x "$build/bin/$program" ] || [ ! -f "$build/cmake_install.cmake" ]; then
      echo "make install: nothing is built in $build ($build/bin/$program is missing);" \
        "run $make first, then $again" >&2
      exit 1
    fi
  done
  configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
  [ "$configured" = / ] || configured=${configured%/}
  if [ "$configured" != "$prefix" ]; then
    echo "make install: $build was built for PREFIX=$configured; run $make first," \
      "then $again" >&2
    exit 1
  fi
  owner=$(stat -c %u "$build")
  local as_owner=()
  if [ "$owner" != "$(id -u)" ]; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "make install: $build is not yours; installing its programs as they were built" >&2
      return 0
    fi
    # Root (sudo make install) builds as the tree's owner, with the owner's groups when the
    # system knows the owner by name.
    as_owner=(setpriv --reuid="$owner" --regid="$(stat -c %g "$build")")
    if getent passwd "$owner" >/dev/null; then as_owner+=(--init-groups); else
      as_owner+=(--clear-groups)
    fi
  fi
  log=$(mktemp)
  if ! "${as_owner[@]}" cmake --build "$build" --target flagmgr flagdoor doscmd pkzip \
    >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    echo "make install: $build could not be brought up to date (above); fix that, run $make," \
      "then $again" >&2
    exit 1
  fi
  rm -f "$log"
}

# cmake --install writes its list of installed files into the build folder; as root it would
# make that file root's.
install_from_build() {
  DESTDIR="$1" cmake --install "$build" >/dev/null
  [ "$(id -u)" -ne 0 ] || chown --reference="$build" "$build/install_manifest.txt"
}

do_install() {
  check_build
  check_writable
  local path folders=() files=() old
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  install_from_build "$stage"
  # The folders this install makes, outermost first: the target and the missing ones above it
  # (as "." and ".."), then those below it.
  path=$target
  while [ ! -e "$path" ]; do
    folders=("$(realpath -m --relative-to="$target" "$path")" "${folders[@]}")
    path=$(dirname "$path")
  done
  while IFS= read -r path; do
    [ -e "$target/$path" ] || folders+=("$path")
  done < <(cd "$stage$prefix" && find . -mindepth 1 -type d -printf '%P\n' && echo "$record_dir")
  mapfile -t files < <(cd "$stage$prefix" && find . \( -type f -o -type l \) -printf '%P\n')
  # The record is written before anything else is put down, so that an install that fails
  # part way can still be taken away. An earlier install's record is kept in: its folders
  # were made by it, and a file it put down that this build no longer has still goes.
  mkdir -p "$target/$record_dir"
  old=$(cat "$record" 2>/dev/null || true)
  {
    printf '%s\n' "$old" | sed -n '/^dir /p'
    printf 'dir %s\n' "${folders[@]}"
    printf 'file %s\n' "${files[@]}" "$record_dir/installed-files"
    printf '%s\n' "$old" | sed -n '/^file /p'
  } | awk 'NF >= 2 && !seen[$0]++' >"$record.new"
  mv -f "$record.new" "$record"
  chmod 644 "$record"
  install_from_build "$destdir"
  echo "Installed under $target: bin/flagmgr, bin/flagdoor, libexec/torvik/doscmd," \
    "libexec/torvik/pkzip (make uninstall PREFIX=$prefix${destdir:+ DESTDIR=$destdir} takes them away)"
}

"do_$action"

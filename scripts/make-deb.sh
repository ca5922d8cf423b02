#!/usr/bin/env bash
# Builds the Debian packages from a finished build: scripts/make-deb.sh BUILD_DIR OUTPUT
# OUTPUT is the package file, or a folder (ending in /) to put torvik_VERSION_ARCH.deb in.
# Next to it goes torvik-dbgsym_VERSION_ARCH.deb with the programs' debug symbols, as Debian
# splits them off: the programs in the package are stripped, and each keeps a link (its build
# id and a debug link) to its debug file under /usr/lib/debug/.build-id.
# The programs are installed under /usr into a staging folder, which dpkg-deb packs with root
# as the owner of every file. The control fields, the copyright, the changelog and the lintian
# overrides come from packaging/.
set -euo pipefail
build=${1:?usage: make-deb.sh BUILD_DIR OUTPUT.deb}
output=${2:?usage: make-deb.sh BUILD_DIR OUTPUT.deb}
packaging="$(cd "$(dirname "$0")/.." && pwd)/packaging"
for tool in dpkg-deb objcopy strip readelf; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "make-deb.sh: $tool is missing; as root, run: apt-get install -y dpkg binutils" >&2
    exit 1
  fi
done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
version=${version:-1.0.0}
# The changelog's newest entry names the version it describes: a package of another version
# would carry a changelog that does not speak of it.
logged=$(sed -n '1s/^torvik (\([^)]*\)).*/\1/p' "$packaging/changelog")
if [ "$logged" != "$version" ]; then
  echo "make-deb.sh: packaging/changelog starts at ${logged:-no version}, the build is $version;" \
    "add an entry for $version" >&2
  exit 1
fi
arch=$(dpkg --print-architecture 2>/dev/null || echo amd64)
case $output in */) output="${output}torvik_${version}_${arch}.deb" ;; esac
dbgsym_output="$(dirname "$output")/torvik-dbgsym_${version}_${arch}.deb"
mkdir -p "$(dirname "$output")"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root="$stage/torvik"
dbg="$stage/torvik-dbgsym"
mkdir -p "$root" "$dbg"
DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null
doc="$root/usr/share/doc/torvik"
mkdir -p "$doc" "$root/usr/share/lintian/overrides"
# Debian keeps man pages and changelogs compressed, without a time stamp in the gzip header.
gzip -9n "$root"/usr/share/man/man1/*.1
gzip -9n <"$packaging/changelog" >"$doc/changelog.gz"
# So are documents over 4 kB (Debian policy 12.3): the README, and the guides of docs/.
gzip -9n "$doc/README.md"
find "$doc" -name '*.md' -size +4k -exec gzip -9n {} +
cp "$packaging/copyright" "$doc/copyright"
cp "$packaging/lintian-overrides" "$root/usr/share/lintian/overrides/torvik"

# Each program's debug sections go to its debug file, named by its build id; the program keeps
# only what it runs with, and the debug link that leads addr2line and gdb to that file.
build_ids=()
for program in "$root"/usr/bin/* "$root"/usr/libexec/torvik/*; do
  id=$(readelf -n "$program" | sed -n 's/^ *Build ID: //p')
  if [ -z "$id" ]; then
    echo "make-deb.sh: $program has no build id; link it with --build-id" >&2
    exit 1
  fi
  debug="$dbg/usr/lib/debug/.build-id/${id:0:2}/${id:2}.debug"
  mkdir -p "$(dirname "$debug")"
  objcopy --only-keep-debug --compress-debug-sections "$program" "$debug"
  strip --remove-section=.comment --remove-section=.note "$program"
  objcopy --add-gnu-debuglink="$debug" "$program"
  build_ids+=("$id")
done
mkdir -p "$dbg/usr/share/doc"
ln -s torvik "$dbg/usr/share/doc/torvik-dbgsym"

# Whatever the umask: folders and programs 0755, every other file 0644.
for tree in "$root" "$dbg"; do
  find "$tree" -type d -exec chmod 755 {} +
  find "$tree" -type f -exec chmod 644 {} +
done
chmod 755 "$root"/usr/bin/* "$root"/usr/libexec/torvik/*

# Programs linked fully static need no shared library, and carry the C and C++ runtimes
# inside: the package names the source packages of those static libraries, at the versions
# built against (Built-Using), as Debian does for its static programs. A dynamic build needs
# the runtimes installed instead.
depends=zip
built_using=
if readelf -l "$root"/usr/bin/flagdoor 2>/dev/null | grep -q "program interpreter"; then
  depends="zip, libc6, libstdc++6, libgcc-s1"
else
  compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
  sources=()
  for library in libc.a libstdc++.a libgcc.a libgcc_eh.a; do
    path=$(realpath -e "$("${compiler:-c++}" -print-file-name="$library")" 2>/dev/null) &&
      owner=$(dpkg-query -S "$path" 2>/dev/null | sed -n '1s/: .*//p') && [ -n "$owner" ] &&
      source=$(dpkg-query -W -f '${source:Package} (= ${source:Version})' "$owner") || {
      echo "make-deb.sh: no Debian package holds the $library the programs were linked with" \
        "(${path:-not found by ${compiler:-c++}})" >&2
      exit 1
    }
    sources+=("$source")
  done
  built_using=$(printf '%s\n' "${sources[@]}" | sort -u | paste -sd, - | sed 's/,/, /g')
fi
maintainer=$(sed -n 's/^Maintainer: //p' "$packaging/control")

# DEBIAN/: the control file (packaging/control and the fields of this build) and the md5sums
# of every file shipped.
control() {
  local tree=$1
  mkdir -p "$tree/DEBIAN"
  (cd "$tree" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z |
    xargs -0 -r md5sum) >"$tree/DEBIAN/md5sums"
  chmod 644 "$tree/DEBIAN/md5sums"
  du -sk --apparent-size --exclude=DEBIAN "$tree" | cut -f1
}
size=$(control "$root")
printf 'Version: %s\nArchitecture: %s\nInstalled-Size: %s\nDepends: %s\n' \
  "$version" "$arch" "$size" "$depends" >"$stage/fields"
[ -z "$built_using" ] || printf 'Built-Using: %s\n' "$built_using" >>"$stage/fields"
sed "/^Package:/r $stage/fields" "$packaging/control" >"$root/DEBIAN/control"
size=$(control "$dbg")
cat >"$dbg/DEBIAN/control" <<CONTROL
Package: torvik-dbgsym
Source: torvik
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $size
Depends: torvik (= $version)
Section: debug
Priority: optional
Description: debug symbols for torvik
Auto-Built-Package: debug-symbols
Build-Ids: ${build_ids[*]}
CONTROL
chmod 644 "$root/DEBIAN/control" "$dbg/DEBIAN/control"

dpkg-deb --root-owner-group --build "$root" "$output" >/dev/null
dpkg-deb --root-owner-group --build "$dbg" "$dbgsym_output" >/dev/null
echo "$output"
echo "$dbgsym_output"

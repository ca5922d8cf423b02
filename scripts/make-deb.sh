#!/usr/bin/env bash
# Builds the Debian package from a finished build: scripts/make-deb.sh BUILD_DIR OUTPUT
# OUTPUT is the package file, or a folder (ending in /) to put torvik_VERSION_ARCH.deb in.
# The programs are installed under /usr into a staging folder, which dpkg-deb packs with root
# as the owner of every file.
set -euo pipefail
build=${1:?usage: make-deb.sh BUILD_DIR OUTPUT.deb}
output=${2:?usage: make-deb.sh BUILD_DIR OUTPUT.deb}
if ! command -v dpkg-deb >/dev/null 2>&1; then
  echo "make-deb.sh: dpkg-deb is missing; as root, run: apt-get install -y dpkg" >&2
  exit 1
fi
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
chmod 755 "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
# Debian keeps man pages compressed.
gzip -9n "$stage"/usr/share/man/man1/*.1
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
version=${version:-1.0.0}
arch=$(dpkg --print-architecture 2>/dev/null || echo amd64)
case $output in */) output="${output}torvik_${version}_${arch}.deb" ;; esac
# Programs linked fully static need no shared library; a dynamic build needs the C and C++
# runtimes too.
depends=zip
if readelf -l "$stage"/usr/bin/flagdoor 2>/dev/null | grep -q "program interpreter"; then
  depends="zip, libc6, libstdc++6, libgcc-s1"
fi
mkdir -p "$stage/DEBIAN"
cat > "$stage/DEBIAN/control" <<CONTROL
Package: torvik
Version: $version
Architecture: $arch
Maintainer: TORVIK developers <torvik@localhost>
Depends: $depends
Section: comm
Priority: optional
Description: file flags delivered inside a caller's QWK mail packet
 flagmgr is the sysop's menu for the flag list and the group files; flagdoor is the door a
 BBS runs for each caller to pack the caller's flagged file into the mail packet. The
 command interpreter doscmd and the archiver pkzip that the door runs are in
 /usr/libexec/torvik.
CONTROL
dpkg-deb --root-owner-group --build "$stage" "$output" >/dev/null
echo "$output"

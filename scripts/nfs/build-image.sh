#!/usr/bin/env bash
# Makes the guests' disk image once and keeps it in the cache folder (default build-nfs/):
# a Debian root made by debootstrap from Debian's packages, with Debian's kernel and its
# initramfs taken out beside it for QEMU to boot directly. Every guest boots the same image in
# snapshot mode, so nothing a run writes stays in it. Needs root (debootstrap, device nodes).
set -euo pipefail

cache=${1:-build-nfs}
suite=${NFS_SUITE:-bookworm}
mirror=${NFS_MIRROR:-http://deb.debian.org/debian}
# What the guests run: the NFS server and client, the SMB server (Samba) and client (cifs),
# zip for the door's archiver, unzip for a look inside a packet, and the few tools the role
# scripts use.
packages=linux-image-amd64,nfs-kernel-server,nfs-common,rpcbind,samba,cifs-utils,zip,unzip,kmod,iproute2,procps,util-linux
# The image holds the guests' init too: a changed one makes the image again.
stamp="$suite $packages $(cksum <"$(dirname "$0")/guest-init.sh")"

if [ -f "$cache/root.img" ] && [ -f "$cache/vmlinuz" ] && [ -f "$cache/initrd.img" ] &&
  [ "$(cat "$cache/image.stamp" 2>/dev/null)" = "$stamp" ]; then
  exit 0
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "test-nfs: making the guests' image needs root (debootstrap); run as root once" >&2
  exit 1
fi
mkdir -p "$cache"
root="$cache/root"
if [ ! -x "$root/usr/sbin/rpc.nfsd" ] || [ ! -x "$root/usr/sbin/smbd" ]; then
  rm -rf "$root"
  echo "test-nfs: debootstrap $suite into $root (a few minutes, once)"
  debootstrap --variant=minbase --include="$packages" "$suite" "$root" "$mirror" \
    >"$cache/debootstrap.log" 2>&1 || {
    echo "test-nfs: debootstrap failed; see $cache/debootstrap.log" >&2
    exit 1
  }
fi
# The guest's first program: mounts what the kernel does not, the host's folders over 9p, and
# starts the role script named on the kernel's command line, then powers the machine off.
install -m 755 "$(dirname "$0")/guest-init.sh" "$root/torvik-init"
mkdir -p "$root/host" "$root/bin-host" "$root/out" "$root/board" "$root/srv/board"
cp "$(ls "$root"/boot/vmlinuz-* | sort -V | tail -1)" "$cache/vmlinuz"
cp "$(ls "$root"/boot/initrd.img-* | sort -V | tail -1)" "$cache/initrd.img"
rm -f "$cache/root.img"
mkfs.ext4 -q -F -L torvik-guest -d "$root" "$cache/root.img" 2G
echo "$stamp" >"$cache/image.stamp"

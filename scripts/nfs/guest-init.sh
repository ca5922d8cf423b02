#!/bin/sh
# The guests' init (PID 1): the file systems a program needs, the host's three 9p folders
# (these scripts, the programs, and this machine's own folder for its results), then the role
# script that the kernel's command line names (torvik.role=server or client). The machine
# powers off when the script ends, whatever it did.
PATH=/usr/sbin:/usr/bin:/sbin:/bin
export PATH
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev 2>/dev/null
mkdir -p /dev/pts /run /tmp
mount -t devpts devpts /dev/pts
mount -t tmpfs tmpfs /run
mount -t tmpfs tmpfs /tmp
modprobe 9pnet_virtio
modprobe 9p
for tag in host bin-host out; do
  mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 "$tag" "/$tag"
done
role=$(tr ' ' '\n' </proc/cmdline | sed -n 's/^torvik\.role=//p')
echo "guest: role $role up after $(cut -d' ' -f1 /proc/uptime) s" >/dev/console
# Appended: a server reset in a restart round runs it a second time.
sh "/host/guest-$role.sh" >>"/out/$role.log" 2>&1
echo "guest: role $role ended with $?" >/dev/console
sync
umount /out
echo o >/proc/sysrq-trigger
sleep 60

# The file server: exports /srv/board to both clients, each on a link of its own (eth0 to the
# first, eth1 to the second), over NFS or, in the smb round, SMB (Samba), waits for both to
# say they are done, and copies the board folder as it then stands into its result folder for
# the check on the host. In the restart rounds it resets itself once, halfway through, with
# (in v4.2-forget, also without its record of the clients afterwards)
# nothing flushed (as a power cut would), boots again with what its disk held, and serves on.
arg() { tr ' ' '\n' </proc/cmdline | sed -n "s/^torvik\.$1=//p"; }
seconds=$(arg seconds)
fs=$(arg fs)
set -x
hostname torvik-server
modprobe virtio_net
ip link set lo up
for n in 1 2; do
  ip addr add "10.0.$n.1/24" dev "eth$((n - 1))"
  ip link set "eth$((n - 1))" up
done

serve_nfs() {
  # A short grace period (locks are refused while it lasts after a start), both for the v3
  # lock manager and for NFSv4: the clients wait for it below in any case. The NFSv4 lease
  # keeps its 90 s: a client slowed by the emulation must not lose its locks for a late
  # renewal.
  modprobe lockd
  echo 10 >/proc/sys/fs/nfs/nlm_grace_period
  modprobe nfsd
  mount -t nfsd nfsd /proc/fs/nfsd
  echo 10 >/proc/fs/nfsd/nfsv4gracetime
  mkdir -p /var/lib/nfs/v4recovery /var/lib/nfs/sm /var/lib/nfs/sm.bak
  echo "$board 10.0.0.0/16(rw,sync,no_subtree_check,no_root_squash)" >/etc/exports
  rpcbind -w
  rpc.statd
  exportfs -ra
  rpc.mountd
  rpc.nfsd 8
  cat /proc/fs/nfsd/versions
}

# Samba as it comes, with one share and one user (root, password torvik) for the clients:
# oplocks, leases and its byte-range locks at their defaults.
serve_smb() {
  mkdir -p /etc/samba /var/lib/samba/private /var/cache/samba /var/log/samba /run/samba
  cat >/etc/samba/smb.conf <<CONF
[global]
  server role = standalone server
  workgroup = TORVIK
  disable netbios = yes
  smb ports = 445
  load printers = no
  printcap name = /dev/null
  log file = /out/samba.log
  log level = 1
[board]
  path = $board
  read only = no
CONF
  printf 'torvik\ntorvik\n' | smbpasswd -a -s root
  setsid smbd --foreground --no-process-group </dev/null &
  until ss -Hltn 'sport = :445' | grep -q .; do sleep 0.5; done
  testparm -s 2>/dev/null | sed -n '/^\[board\]/,$p'
}

board=/srv/board
# A second start (after the reset of a restart round) finds its disk as the reset left it and
# only serves it again.
restarted=
if [ -e /var/lib/torvik.started ]; then restarted=yes; fi
if [ -z "$restarted" ]; then
  chmod 777 "$board"
  # The drop files every door on the board reads: the caller CALLER on COM1, and the packet
  # C:\PKT.QWK (each client maps C: to a folder of its own).
  printf '1\r\nCALLER\r\nSomewhere\r\n2400\r\n60\r\n1\r\n' >"$board/SFDOORS.DAT"
  printf 'MAIL DOOR CONFIGURATION\r\n1\r\n1\r\n1\r\nC:\\PKT\r\n' >"$board/VELDRA.CFG"
  # The clients poll this file's contents (an open revalidates a file, a look-up of a new name
  # may not) and start together when it says go.
  echo wait >"$board/STATE"
  echo 0 >"$board/STEP.1"
  echo 0 >"$board/STEP.2"
  chmod 666 "$board"/*
  : >/var/lib/torvik.started
  sync
fi

if [ -n "$restarted" ] && [ "$(arg fault)" = forget ]; then
  # Back without its record of the clients (as when it never reached the disk): the server
  # refuses their reclaims, and their locks are lost.
  rm -rf /var/lib/nfs/v4recovery/*
fi
"serve_$fs"
if [ -z "$restarted" ]; then
  # Past both grace periods, the clients start.
  sleep 12
  echo go >"$board/STATE"
  sync
  if [ "$(arg fault)" = restart ] || [ "$(arg fault)" = forget ]; then
    # Halfway through the clients' work: a reset, nothing flushed that the server's own
    # writes left in memory (what NFS acknowledged with the export's sync is on the disk).
    (sleep $((seconds / 2)); echo "server: reset at $(cut -d' ' -f1 /proc/uptime) s" >/dev/console
      echo b >/proc/sysrq-trigger) &
  fi
else
  echo "server: serving again after the reset"
fi
set +x

# Both clients run for `seconds`, then say so in DONE.1 and DONE.2. The wait is bounded, so a
# client that never came up still ends the round (the host then reports it).
limit=$(($(cut -d. -f1 /proc/uptime) + seconds + 600))
while [ ! -e "$board/DONE.1" ] || [ ! -e "$board/DONE.2" ]; do
  [ "$(cut -d. -f1 /proc/uptime)" -lt "$limit" ] || { echo "server: a client never finished"; break; }
  sleep 1
done
# Leave the clients time to unmount, then the board as it stands, for the check, and the
# locks the server still holds for anyone (none, once both clients have unmounted).
sleep 3
echo "server: locks held at the end:"
cat /proc/locks
# (Samba is left running: the clients are gone, and it would end this script with itself.)
[ "$fs" != nfs ] || exportfs -ua
mkdir -p /out/board
cp -a "$board"/. /out/board/
sync
echo "server: board copied"

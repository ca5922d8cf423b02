#!/usr/bin/env bash
# make test-nfs: a board shared over NFS or SMB by two machines. For each round, three QEMU
# machines (software emulation, or KVM with NFS_ACCEL=kvm; Debian's kernel and a
# debootstrap root, see build-image.sh): a server exporting the board folder, and two clients
# that mount it and run adds, clears and doors at once for NFS_SECONDS. Each client reaches
# the server over a link of its own, a socket netdev on 127.0.0.1. The rounds run side by
# side; then every acknowledged flag is checked (check-round.sh) and the counts are printed.
# Everything started is stopped at the end.
#
#   scripts/nfs/test-nfs.sh [BIN]      BIN: the static programs (default build/bin)
#   NFS_SECONDS   how long the clients work in each round (default 60)
#   NFS_ROUNDS    which rounds (default: v3 v4.2 v3-nolock smb; `all` for every loop round):
#                   v3, v4.2        NFSv3 with its lock manager, NFSv4.2
#                   v3-nolock       the control: NFSv3 mounted nolock, which must lose flags
#                   smb             Samba, the cifs client with its default options, and two
#                                   door loops on each client
#                   v4.2-restart, v3-restart   the server reset halfway, nothing flushed
#                   v4.2-forget     the same, and the server back without its record of the
#                                   clients: their locks are lost, and the programs must stop
#                   v4.2-cut        the first client's link down 150 s, past the lease
#                   v4.2-kill       kill -9 of flagmgr and flagdoor now and then, both clients
#                   smb-kill        the same on SMB, two door loops on each client
#                   v3-steps, v4.2-steps, smb-steps   the five steps instead of the loops
#   NFS_ACCEL     tcg (software emulation, the default) or kvm
#   NFS_CACHE     the image cache and the runs' folders (default build-nfs)
#   NFS_TRACE     1: the SMB clients record the cifs client's trace events (clientN/trace.txt)
#   NFS_MIRROR, NFS_SUITE   the Debian mirror and release the image comes from (build-image.sh)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-build/bin}" && pwd)
seconds=${NFS_SECONDS:-60}
rounds=${NFS_ROUNDS:-v3 v4.2 v3-nolock smb}
[ "$rounds" != all ] || rounds="v3 v4.2 v3-nolock smb v4.2-restart v3-restart v4.2-forget v4.2-cut v4.2-kill smb-kill"
cache=${NFS_CACHE:-build-nfs}

for program in flagmgr flagdoor doscmd pkzip; do
  [ -x "$bin/$program" ] || { echo "test-nfs: $bin/$program is missing; build first" >&2; exit 1; }
  # The guests have no C++ runtime of ours: the programs must be the static builds.
  if readelf -l "$bin/$program" | grep -q 'program interpreter'; then
    echo "test-nfs: $bin/$program is linked dynamically; build with TORVIK_STATIC=ON" >&2
    exit 1
  fi
done
"$here/build-image.sh" "$cache"
cache=$(cd "$cache" && pwd)
runs="$cache/runs"
rm -rf "$runs"
mkdir -p "$runs"

pids=()
stop_all() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop_all EXIT
trap "exit 143" INT TERM HUP

# Software emulation unless NFS_ACCEL=kvm: KVM is many times faster where it works, but a
# nested one (a host that is itself a virtual machine) was seen to stop the guests' kernel
# right after the boot loader, so it is asked for, not guessed.
accel=${NFS_ACCEL:-tcg}
cpu=()
[ "$accel" != kvm ] || cpu=(-cpu host)
# The emulator's cache of translated code is 1 GiB by default; 64 MiB costs little speed and
# lets a dozen machines run side by side without the host running out of memory.
accel_opts=$accel
[ "$accel" != tcg ] || accel_opts=tcg,tb-size=64

# The guests' kernel skips its check of the timer (no_timer_check): on a busy host the
# emulated machine runs too slowly for it, and the kernel stops at its start ("IO-APIC + timer
# doesn't work!"), which was seen with a load of 100 on the host.
# One QEMU machine in the background: its name, its result folder, the kernel's extra words,
# whether a reboot starts it again (the restart rounds' server) or ends it, and its network
# options.
machine() {
  local name=$1 out=$2 words=$3 reboot=$4
  shift 4
  mkdir -p "$out"
  qemu-system-x86_64 -accel "$accel_opts" "${cpu[@]}" -smp 2 -m 640 $reboot -display none -monitor none \
    -serial "file:$out/console.log" \
    -kernel "$cache/vmlinuz" -initrd "$cache/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 init=/torvik-init net.ifnames=0 no_timer_check $words" \
    -drive "file=$cache/root.img,if=virtio,format=raw,snapshot=on" \
    -virtfs "local,path=$here,mount_tag=host,security_model=none,readonly=on" \
    -virtfs "local,path=$bin,mount_tag=bin-host,security_model=none,readonly=on" \
    -virtfs "local,path=$out,mount_tag=out,security_model=none" \
    "$@" >"$out/qemu.log" 2>&1 &
  pids+=($!)
}

listening() { ss -Hltn "sport = :$1" | grep -q .; }

# A round: its name, the file system (nfs or smb) and its version, the extra mount options,
# the clients' work (loops, or the five steps), the fault (none, restart, forget, cut, kill), and the
# first of its two ports. An SMB client runs two door loops at once, an NFS client one.
round() {
  local name=$1 fs=$2 vers=$3 opts=$4 work=$5 fault=$6 port=$7 dir="$runs/$1" reboot=-no-reboot
  local common="torvik.seconds=$seconds torvik.fs=$fs torvik.vers=$vers torvik.opts=$opts"
  local doors=1
  [ "$fs" != smb ] || doors=2
  common+=" torvik.work=$work torvik.fault=$fault torvik.doors=$doors torvik.trace=${NFS_TRACE:-0}"
  [ "$fault" != restart ] && [ "$fault" != forget ] || reboot=
  machine "$name-server" "$dir/server" "torvik.role=server $common" "$reboot" \
    -netdev "socket,id=c1,listen=127.0.0.1:$port" -device "virtio-net-pci,netdev=c1,mac=52:54:00:12:01:01" \
    -netdev "socket,id=c2,listen=127.0.0.1:$((port + 1))" -device "virtio-net-pci,netdev=c2,mac=52:54:00:12:02:01"
  until listening "$port" && listening "$((port + 1))"; do sleep 0.1; done
  for id in 1 2; do
    machine "$name-client$id" "$dir/client$id" \
      "torvik.role=client torvik.id=$id nfs.nfs4_unique_id=torvik-client$id $common" -no-reboot \
      -netdev "socket,id=s,connect=127.0.0.1:$((port + id - 1))" \
      -device "virtio-net-pci,netdev=s,mac=52:54:00:12:0$id:02"
  done
}

port=$((24000 + RANDOM % 2000 * 10))
for r in $rounds; do
  case $r in
    v3) round "$r" nfs 3 "" loops none "$port" ;;
    v4.2) round "$r" nfs 4.2 "" loops none "$port" ;;
    v3-nolock) round "$r" nfs 3 nolock loops none "$port" ;;
    smb) round "$r" smb 3.1.1 "" loops none "$port" ;;
    v4.2-restart) round "$r" nfs 4.2 "" loops restart "$port" ;;
    v3-restart) round "$r" nfs 3 "" loops restart "$port" ;;
    v4.2-forget) round "$r" nfs 4.2 "" loops forget "$port" ;;
    v4.2-cut) round "$r" nfs 4.2 "" loops cut "$port" ;;
    v4.2-kill) round "$r" nfs 4.2 "" loops kill "$port" ;;
    smb-kill) round "$r" smb 3.1.1 "" loops kill "$port" ;;
    v3-steps) round "$r" nfs 3 "" steps none "$port" ;;
    v4.2-steps) round "$r" nfs 4.2 "" steps none "$port" ;;
    smb-steps) round "$r" smb 3.1.1 "" steps none "$port" ;;
    *)
      echo "test-nfs: unknown round $r (see the top of $0)" >&2
      exit 2
      ;;
  esac
  port=$((port + 10))
done
echo "test-nfs: rounds ($rounds) running under $accel, ${seconds} s of work each after the machines boot"

# Every machine powers itself off when its script ends; one that has not after a generous
# time is stopped.
deadline=$((SECONDS + seconds + 1200))
for pid in "${pids[@]}"; do
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 1; done
done
stop_all
pids=()

# The verdict: nothing lost or sent twice where the lock works, something lost in the control
# (or the check would catch nothing), the five steps right; otherwise the status is 1.
failed=0
printf '%-22s %6s %6s %6s\n' round acked lost twice
for r in $rounds; do
  case $r in
    *-steps) continue ;;
    v3-nolock) label="v3 nolock (control)" ;;
    *) label=$r ;;
  esac
  if ! counts=$("$here/check-round.sh" "$runs/$r" "$bin"); then
    printf '%-22s (no result: see %s)\n' "$label" "$runs/$r"
    failed=1
    continue
  fi
  printf '%-22s %s\n' "$label" "$counts"
  read -r acked lost twice _ <<<"$counts"
  if [ "$r" = v3-nolock ]; then
    [ "$lost" -gt 0 ] || failed=1
  else
    [ "$acked" -gt 0 ] && [ "$lost" -eq 0 ] && [ "$twice" -eq 0 ] || failed=1
  fi
done
# The five steps: after the clear of XUSER on one machine and the add of BOB on the other, the
# list must hold ALICE and BOB.
for r in $rounds; do
  case $r in *-steps) ;; *) continue ;; esac
  "$here/check-steps.sh" "$runs/$r" "$bin" "$r" || failed=1
done
exit "$failed"

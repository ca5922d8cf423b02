#!/usr/bin/env bash
# make test-nfs: a board shared over NFS by two machines. For each round, three QEMU machines
# (software emulation; Debian's kernel and a debootstrap root, see build-image.sh): a server
# exporting the board folder, and two clients that mount it and run adds, clears and doors at
# once for NFS_SECONDS. Each client reaches the server over a link of its own, a socket
# netdev on 127.0.0.1. The rounds run side by side; then every acknowledged flag is checked
# (check-round.sh) and the counts are printed. Everything started is stopped at the end.
#
#   scripts/nfs/test-nfs.sh [BIN]      BIN: the static programs (default build/bin)
#   NFS_SECONDS   how long the clients work in each round (default 60)
#   NFS_ROUNDS    which rounds, of: v3 v4.2 v3-nolock (default all three)
#   NFS_CACHE     the image cache and the runs' folders (default build-nfs)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "${1:-build/bin}" && pwd)
seconds=${NFS_SECONDS:-60}
rounds=${NFS_ROUNDS:-v3 v4.2 v3-nolock}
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

# One QEMU machine in the background: its name, its result folder, the kernel's extra words,
# and its network options.
machine() {
  local name=$1 out=$2 words=$3
  shift 3
  mkdir -p "$out"
  qemu-system-x86_64 -accel tcg -smp 2 -m 768 -no-reboot -display none -monitor none \
    -serial "file:$out/console.log" \
    -kernel "$cache/vmlinuz" -initrd "$cache/initrd.img" \
    -append "root=/dev/vda rw console=ttyS0 init=/torvik-init net.ifnames=0 $words" \
    -drive "file=$cache/root.img,if=virtio,format=raw,snapshot=on" \
    -virtfs "local,path=$here,mount_tag=host,security_model=none,readonly=on" \
    -virtfs "local,path=$bin,mount_tag=bin-host,security_model=none,readonly=on" \
    -virtfs "local,path=$out,mount_tag=out,security_model=none" \
    "$@" >"$out/qemu.log" 2>&1 &
  pids+=($!)
}

listening() { ss -Hltn "sport = :$1" | grep -q .; }

# A round: its name, the NFS version, the extra mount options, the clients' work (loops, or the
# five steps), and the first of its two ports.
round() {
  local name=$1 vers=$2 opts=$3 work=$4 port=$5 dir="$runs/$1"
  local common="torvik.seconds=$seconds torvik.vers=$vers torvik.opts=$opts torvik.work=$work"
  machine "$name-server" "$dir/server" "torvik.role=server $common" \
    -netdev "socket,id=c1,listen=127.0.0.1:$port" -device "virtio-net-pci,netdev=c1,mac=52:54:00:12:01:01" \
    -netdev "socket,id=c2,listen=127.0.0.1:$((port + 1))" -device "virtio-net-pci,netdev=c2,mac=52:54:00:12:02:01"
  until listening "$port" && listening "$((port + 1))"; do sleep 0.1; done
  for id in 1 2; do
    machine "$name-client$id" "$dir/client$id" \
      "torvik.role=client torvik.id=$id nfs.nfs4_unique_id=torvik-client$id $common" \
      -netdev "socket,id=s,connect=127.0.0.1:$((port + id - 1))" \
      -device "virtio-net-pci,netdev=s,mac=52:54:00:12:0$id:02"
  done
}

port=$((24000 + RANDOM % 2000 * 10))
for r in $rounds; do
  case $r in
    v3) round v3 3 "" loops "$port" ;;
    v4.2) round v4.2 4.2 "" loops "$port" ;;
    v3-nolock) round v3-nolock 3 nolock loops "$port" ;;
    v3-steps) round v3-steps 3 "" steps "$port" ;;
    v4.2-steps) round v4.2-steps 4.2 "" steps "$port" ;;
    *)
      echo "test-nfs: unknown round $r (v3, v4.2, v3-nolock, v3-steps, v4.2-steps)" >&2
      exit 2
      ;;
  esac
  port=$((port + 10))
done
echo "test-nfs: rounds ($rounds) running, ${seconds} s of work each after the machines boot"

# Every machine powers itself off when its script ends; one that has not after a generous
# time is stopped.
deadline=$((SECONDS + seconds + 900))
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

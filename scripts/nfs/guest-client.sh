# A client machine: mounts the board as the round says (torvik.fs, torvik.vers, torvik.opts:
# NFS, or SMB with the cifs client and its default options otherwise), waits for
# the server's go, then for torvik.seconds runs two loops at once in the board folder:
#   - flagmgr: add KEEPn (never cleared), add GONEn (cleared by this loop now and then) and
#     add CALLER (the door's caller), each with a file name of its own, and every fourth round
#     clear GONEn; every answer is written to acks.log;
#   - flagdoor for CALLER, its packet moved aside after each run; torvik.doors such loops at
#     once (two in the smb rounds: two doors of one machine share the client's server handles),
#     each with a packet folder (C:) of its own.
# Then it writes DONE.n on the board and copies its logs and packets into its result folder.
# With torvik.trace=1 (NFS_TRACE=1 on the host) the cifs client's trace events of the round
# go into trace.txt: every SMB request, its status and the system call it served.
arg() { tr ' ' '\n' </proc/cmdline | sed -n "s/^torvik\.$1=//p"; }
id=$(arg id)
vers=$(arg vers)
opts=$(arg opts)
seconds=$(arg seconds)
fs=$(arg fs)
fault=$(arg fault)
doors=$(arg doors)
trace=$(arg trace)
set -x
hostname "torvik-client$id"
modprobe virtio_net
ip link set lo up
ip addr add "10.0.$id.2/24" dev eth0
ip link set eth0 up
mkdir -p /board
if [ "$fs" = smb ]; then
  modprobe cifs
  mount_board() {
    mount -t cifs -o "vers=$vers,username=root,password=torvik${opts:+,$opts}" \
      "//10.0.$id.1/board" /board
  }
else
  rpcbind -w
  rpc.statd
  mount_board() { mount -t nfs -o "vers=$vers${opts:+,$opts}" "10.0.$id.1:/srv/board" /board; }
fi
tries=0
until mount_board; do
  tries=$((tries + 1))
  [ "$tries" -lt 120 ] || exit 1
  sleep 1
done
grep /board /proc/mounts
if [ "$fs" = smb ] && [ "$trace" = 1 ]; then
  mount -t tracefs nodev /sys/kernel/tracing
  echo 16384 >/sys/kernel/tracing/buffer_size_kb
  echo 1 >/sys/kernel/tracing/events/cifs/enable
fi
until [ "$(cat /board/STATE 2>/dev/null)" = go ]; do sleep 0.5; done
set +x

# The programs from a folder of this machine: each start then reads no 9p folder.
bin=/tmp/bin
mkdir -p "$bin"
cp /bin-host/flagmgr /bin-host/flagdoor /bin-host/doscmd /bin-host/pkzip "$bin/"
out=/out
mkdir -p "$out/packets"
cd /board || exit 1
end=$(($(cut -d. -f1 /proc/uptime) + seconds))
now() { cut -d. -f1 /proc/uptime; }

adds() {
  n=0
  while [ "$(now)" -lt "$end" ]; do
    n=$((n + 1))
    tag=$(printf 'C%dR%05d' "$id" "$n")
    "$bin/flagmgr" add "KEEP$id" "${tag}K" --force 2>>"$out/flagmgr.err"
    echo "add $? KEEP$id ${tag}K"
    "$bin/flagmgr" add "GONE$id" "${tag}G" --force 2>>"$out/flagmgr.err"
    echo "add $? GONE$id ${tag}G"
    echo "$tag" >"${tag}D.TXT"
    "$bin/flagmgr" add CALLER "${tag}D.TXT" 2>>"$out/flagmgr.err"
    echo "add $? CALLER ${tag}D.TXT"
    if [ $((n % 4)) -eq 0 ]; then
      "$bin/flagmgr" clear "GONE$id" 2>>"$out/flagmgr.err"
      echo "clear $? GONE$id"
    fi
  done >"$out/acks.log"
}

# One loop of doors, number $1: its packets are d$1-N.zip.
doors() {
  n=0
  qwk=/tmp/qwk$1
  mkdir -p "$qwk"
  while [ "$(now)" -lt "$end" ]; do
    n=$((n + 1))
    COMSPEC="$bin/doscmd" PATH="$bin:$PATH" TORVIK_COM1=/tmp/caller.txt TORVIK_CONSOLE=none \
      TORVIK_DRIVE_C="$qwk" "$bin/flagdoor" >>"$out/door.out" 2>&1
    status=$?
    echo "door $status $1-$n"
    kind=
    if [ "$status" -eq 137 ]; then
      # Killed: its archiver may still be writing the packet, holding the caller's and the
      # packet's locks. The packet is put aside once it has finished, as a killed run's.
      while pgrep -x 'zip|pkzip|doscmd' >/dev/null; do sleep 0.2; done
      kind=.killed
    elif [ "$status" -eq 33 ]; then
      # Stopped because the file server no longer held its lock ("the lock was lost"): after
      # its archiver, the packet holds the file while its flag stays for the next run, which
      # may be another machine's door that took the freed lock meanwhile. The packet is put
      # aside as a killed run's.
      kind=.lostlock
    fi
    if [ -e "$qwk/PKT.QWK" ]; then mv "$qwk/PKT.QWK" "$out/packets/d$1-$n$kind.zip"; fi
  done >"$out/doors$1.log"
}

# The five steps in which one machine's clear makes the other's next add land in the old list:
# the first client adds ALICE and XUSER; the second lists; the first clears XUSER; the second
# adds BOB. Each waits for the other through the files STEP.1 and STEP.2 (their contents: an
# open asks the server for a file's state, a look-up of a new name may not).
step() { echo "$1" >"STEP.$id"; }
await() { until [ "$(cat "STEP.$1" 2>/dev/null)" = "$2" ]; do sleep 0.2; done; }
steps() {
  if [ "$id" = 1 ]; then
    "$bin/flagmgr" add ALICE A1 --force
    "$bin/flagmgr" add XUSER X1 --force
    step 1
    await 2 1
    "$bin/flagmgr" clear XUSER
    step 2
    await 2 2
  else
    await 1 1
    "$bin/flagmgr" list
    step 1
    await 1 2
    "$bin/flagmgr" add BOB B1 --force
    echo "add BOB: status $?"
    step 2
  fi >"$out/steps.log" 2>&1
}

if [ "$(arg work)" = steps ]; then
  steps
else
  : >/tmp/caller.txt
  { adds; : >/tmp/adds.done; } &
  for k in $(seq "${doors:-1}"); do { doors "$k"; : >"/tmp/doors$k.done"; } & done
  late=90
  case $fault in
    cut)
      # The first client's link goes down for 150 s, past the NFSv4 lease (90 s), a quarter
      # into the work: the server may then give its locks to the other client.
      late=$((late + 150))
      if [ "$id" = 1 ]; then
        (sleep $((seconds / 4)); echo "link down at $(now) s"; ip link set eth0 down
          sleep 150; ip link set eth0 up; echo "link up at $(now) s") >"$out/fault.log" 2>&1 &
      fi
      ;;
    kill)
      # kill -9 of a running flagmgr, a flagdoor, or a flagdoor while its archiver runs (the
      # flagdoor above a running pkzip: the archiver goes on with the door's locks), one of
      # the three, every second or three.
      while [ "$(now)" -lt "$end" ]; do
        sleep $((1 + $(od -An -N1 -tu1 /dev/urandom) % 3))
        case $(($(od -An -N1 -tu1 /dev/urandom) % 3)) in
          0) who=flagmgr victim=$(pgrep -x flagmgr | head -1) ;;
          1) who=flagdoor victim=$(pgrep -x flagdoor | head -1) ;;
          *)
            # The archiver runs for a moment: it is waited for up to three seconds.
            who="flagdoor in its archiver" victim=
            for _ in $(seq 30); do
              victim=$(pgrep -x pkzip | head -1)
              [ -z "$victim" ] || break
              sleep 0.1
            done
            while [ -n "$victim" ] && [ "$(cat "/proc/$victim/comm" 2>/dev/null)" != flagdoor ]; do
              victim=$(ps -o ppid= -p "$victim" 2>/dev/null | tr -d ' ')
              [ "$victim" != 0 ] && [ "$victim" != 1 ] || victim=
            done
            ;;
        esac
        [ -n "$victim" ] && kill -9 "$victim" 2>/dev/null && echo "killed $who $victim at $(now) s"
      done >"$out/fault.log" 2>&1 &
      ;;
  esac
  # A loop still running well after the end waits for a lock that never comes: what every
  # program waits on, and the locks this machine knows of, go into stuck.txt, and the round
  # ends without it (the host reports the round as stuck).
  limit=$((end + late))
  running=yes
  while [ "$(now)" -lt "$limit" ]; do
    if [ -e /tmp/adds.done ] && [ "$(ls /tmp/doors*.done 2>/dev/null | wc -l)" -eq "${doors:-1}" ]; then
      running=
      break
    fi
    sleep 1
  done
  if [ -n "$running" ]; then
    {
      echo "loops still running $late s after the end"
      ps -eo pid,ppid,stat,wchan:32,etimes,args
      cat /proc/locks
      for pid in $(pgrep -x 'flagmgr|flagdoor|zip|pkzip|doscmd'); do
        echo "== $pid $(cat "/proc/$pid/cmdline" | tr '\0' ' ')"
        cat "/proc/$pid/stack" 2>/dev/null
      done
    } >"$out/stuck.txt" 2>&1
  fi
fi
[ "$trace" != 1 ] || cp /sys/kernel/tracing/trace "$out/trace.txt"
echo done >"/board/DONE.$id"
cd /
umount /board
sync
echo "client $id: done"

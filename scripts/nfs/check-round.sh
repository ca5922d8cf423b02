#!/usr/bin/env bash
# Checks one round's results on the host: every flag a client's flagmgr acknowledged (status 0)
# must be accounted for, as
#   - still in the list (the server's TORVIK.LST at the end), or
#   - a GONEn flag that a later clear of its own client removed, or
#   - a CALLER flag that was delivered: in one of the packets and in a line of torvik.LOG,
#     or in the packet of a door that was killed (which may have cleared the flag before
#     writing its log line) or that stopped because the file server had dropped its lock.
# Anything else is lost. A file in more than one packet, or in more than one log line, was
# sent twice; the packet of a killed door, or of a door stopped by a lost lock, does not count
# here: its flag stays for the next run of the caller, which sends the file again, once (a
# lost lock is no lock: that next run may be another machine's, at the same time).
# Prints one line: acknowledged, lost, sent twice, the lost per client, and the doors stopped
# by a lost lock; the status is 1 when a result is missing.
set -euo pipefail
round=$1
bin=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for stuck in "$round"/client*/stuck.txt; do
  [ -e "$stuck" ] || continue
  echo "stuck: a client's programs still waited 90 s after the end (see $stuck)"
  exit 1
done
board="$round/server/board"
if [ ! -d "$board" ]; then
  echo "no board copy"
  exit 1
fi
cp -a "$board" "$work/board"
if ! (cd "$work/board" && "$bin/flagmgr" list) >"$work/listing"; then
  echo "flagmgr list failed on the board's copy"
  exit 1
fi
cut -f3 "$work/listing" | sort >"$work/listed"
tr -d '\r' <"$work/board/torvik.LOG" 2>/dev/null |
  sed -n 's/^.\{17\}  \(.*\) sent to CALLER$/\1/p' | sort >"$work/logged" || true
: >"$work/packed"
: >"$work/killed"
for zip in "$round"/client*/packets/*.zip; do
  [ -e "$zip" ] || continue
  case $zip in *.killed.zip | *.lostlock.zip) into=killed ;; *) into=packed ;; esac
  unzip -Z1 "$zip" >>"$work/$into" 2>/dev/null || true
done
sort -o "$work/packed" "$work/packed"
sort -o "$work/killed" "$work/killed"

for client in 1 2; do
  acks="$round/client$client/acks.log"
  [ -f "$acks" ] || { echo "client $client left no acks.log" >&2; continue; }
  awk -v client="$client" -v listed="$work/listed" -v logged="$work/logged" \
    -v packed="$work/packed" -v killed="$work/killed" '
    BEGIN {
      while ((getline f < listed) > 0) inlist[f]++
      while ((getline f < logged) > 0) inlog[f]++
      while ((getline f < packed) > 0) inpacket[f]++
      while ((getline f < killed) > 0) inkilled[f]++
    }
    $1 == "add" && $2 == 0 { n++; user[n] = $3; file[n] = $4 }
    # A clear that was killed may have done its work before it died.
    $1 == "clear" && ($2 == 0 || $2 == 137) { lastclear = n }
    END {
      for (i = 1; i <= n; i++) {
        f = file[i]
        ok = (f in inlist)
        if (user[i] ~ /^GONE/ && i <= lastclear) ok = 1
        if (user[i] == "CALLER") {
          if ((f in inlog) && (f in inpacket)) ok = 1
          if (f in inkilled) ok = 1
          if (inlog[f] > 1 || inpacket[f] > 1) twice++
        }
        if (!ok) lost++
      }
      printf "%d %d %d\n", n, lost + 0, twice + 0
    }' "$acks"
done >"$work/counts"

stopped=$(find "$round" -path '*/packets/*.lostlock.zip' | wc -l)
awk -v stopped="$stopped" '{ acked += $1; lost += $2; twice += $3; per = per sprintf(" %d", $2) }
  END { printf "%6d %6d %6d   lost per client:%s   doors stopped by a lost lock: %d\n",
        acked, lost, twice, per, stopped }' "$work/counts"

#!/usr/bin/env bash
# Starts the manager in a fresh demo working directory under the build folder: a few flags,
# two group files, a file to send, and the door's two configuration files, so that every
# menu command can be tried at once and the door run there afterwards.
set -euo pipefail
build=${1:-build}
bin=$(cd "$build/bin" 2>/dev/null && pwd) || bin=
if [ -z "$bin" ] || [ ! -x "$bin/flagmgr" ]; then
  echo "flagmgr is not built yet; the build finished without it." >&2
  exit 1
fi
demo=$(cd "$build" && pwd)/demo
rm -rf "$demo"
mkdir -p "$demo"
cd "$demo"

# One counted-string field: the length byte, the text, zero bytes up to the capacity.
field() {
  local text=$1 capacity=$2
  printf "\\$(printf '%03o' "${#text}")"
  printf '%s' "$text"
  head -c $((capacity - ${#text})) /dev/zero
}
# One 71-byte flag record: user name (30), file to send (35), delete flag (3).
record() { field "$1" 30; field "$2" 35; field "$3" 3; }

printf 'Fresh news for the caller.\r\nSent by the demo.\r\n' > NEWS.TXT
printf 'A second file, deleted once it has been sent.\r\n' > ONCE.TXT
{
  record "JOHN DOE" "NEWS.TXT" "NO"
  record "MARY SMITH" "NEWS.TXT" "NO"
  record "JOHN DOE" "ONCE.TXT" "YES"
  record "SYSOP" "C:\\FILES\\MISSING.ZIP" "NO"
} > TORVIK.LST

printf 'John Doe\r\nMary Smith\r\nSysop\r\n' > TORVKGRP.1
printf 'Bob Jones\r\nAlice Brown\r\n' > TORVKGRP.2

# The mail door's configuration: line 5 is the packet's base name.
printf 'MAIL DOOR CONFIGURATION\r\n1\r\n1\r\n1\r\nDEMOBBS\r\n' > VELDRA.CFG
# The BBS's door information: line 2 the caller, line 6 the COM port number.
printf '1\r\nJohn Doe\r\nSomewhere\r\n2400\r\n60\r\n1\r\n' > SFDOORS.DAT
# What the door sends the caller lands here: a plain file standing in for the COM port.
: > CALLER.TXT
door_help() {
  echo "Demo directory: $demo"
  echo "To run the door there for John Doe (what the caller is sent lands in CALLER.TXT;"
  echo "for a live line, put a second terminal's tty in TORVIK_COM1 instead):"
  echo "  cd $demo && COMSPEC=$bin/doscmd PATH=$bin:\$PATH TORVIK_COM1=$demo/CALLER.TXT flagdoor"
}
door_help
sleep 2
status=0
"$bin/flagmgr" || status=$?
echo
door_help
exit "$status"

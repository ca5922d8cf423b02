#!/usr/bin/env bash
# The five steps' result: what TORVIK.LST and TORVIK.BAK hold on the server at the end, and
# whether the list is right (ALICE and BOB, in that order).
set -euo pipefail
round=$1
bin=$(cd "$2" && pwd)
label=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
board="$round/server/board"
[ -d "$board" ] || { echo "$label: no board copy (see $round)"; exit 1; }
cp -a "$board" "$work/board"
users() {
  (cd "$work/board" && "$bin/flagmgr" list) | cut -f1 | tr '\n' ' '
}
listed=$(users)
kept=
if [ -e "$work/board/TORVIK.BAK" ]; then
  mv "$work/board/TORVIK.BAK" "$work/board/TORVIK.LST"
  kept=$(users)
fi
verdict=wrong
[ "$listed" = "ALICE BOB " ] && verdict=right
echo "$label: TORVIK.LST holds ${listed:-nothing}; TORVIK.BAK holds ${kept:-nothing}($verdict;" \
  "$(grep -h 'add BOB' "$round"/client2/steps.log 2>/dev/null))"
[ "$verdict" = right ]

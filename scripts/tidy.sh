#!/usr/bin/env bash
# clang-tidy over every source of our own in a configured build (scripts/tidy.sh BUILD JOBS),
# by .clang-tidy, JOBS files at a time. Quiet when nothing is found; otherwise the findings
# and status 1. fuzz/ is not in the build's compile commands (it needs clang and TORVIK_FUZZ)
# and is left out.
set -euo pipefail
build=${1:-build-tidy}
jobs=${2:-$(nproc)}
root=$(pwd)
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json" >&2; exit 1; }

# The sources of the compile commands that lie in the project's folders.
mapfile -t sources < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
  grep -E "^$root/(platform|shared|manager|door|tools|tests|bench)/" | sort -u)
[ ${#sources[@]} -gt 0 ] || { echo "tidy: no sources in $build/compile_commands.json" >&2; exit 1; }

log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\0' "${sources[@]}" |
  xargs -0 -n 1 -P "$jobs" clang-tidy -p "$build" --quiet >"$log" 2>&1 || status=1
# A .clang-tidy that does not parse is reported and then passed over, with status 0.
if grep -q '^Error parsing ' "$log"; then status=1; fi
# clang-tidy counts the warnings it suppressed in headers and system files on standard error.
grep -vE '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' "$log" || true
if [ "$status" -ne 0 ]; then
  echo "tidy: the findings above fail the check (${#sources[@]} sources read)" >&2
  exit 1
fi
echo "tidy: ${#sources[@]} sources clean"

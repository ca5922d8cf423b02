#!/usr/bin/env bash
# Runs every harness of fuzz/ for SECONDS each: scripts/fuzz.sh BUILD_DIR SECONDS.
# The seeds in fuzz/corpus/NAME are read, never written; what the fuzzer finds goes into
# BUILD_DIR/corpus/NAME and, for a crash, BUILD_DIR/crashes/. Stops at the first harness that
# fails, with its status.
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)  # absolute: the harnesses change directory
seconds=${2:?seconds per harness}
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$build/crashes" "$build/tmp"
# Each harness works in a directory of its own under TMPDIR: kept inside the build folder.
export TMPDIR="$build/tmp"
for harness in "$build"/bin/*_fuzz; do
  name=$(basename "$harness" _fuzz)
  work="$build/corpus/$name"
  mkdir -p "$work"
  echo "fuzz: $name for ${seconds}s"
  "$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/crashes/$name-" "$work" "$root/fuzz/corpus/$name" </dev/null \
    2>"$build/$name.log" || { tail -40 "$build/$name.log"; exit 1; }
  grep -E "stat::number_of_executed_units" "$build/$name.log" | sed "s/^/  /"
done

#!/usr/bin/env bash
# Runs every benchmark program of a build folder, one after another.
set -euo pipefail
build=${1:-build-bench}
cd "$build"
found=0
for program in bin/bench_*; do
  [ -x "$program" ] || continue
  found=1
  echo "== ${program#bin/}"
  "./$program" --benchmark_counters_tabular=true
done
[ "$found" = 1 ] || echo "no benchmark programs built"

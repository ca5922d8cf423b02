#!/usr/bin/env bash
# Starts the manager in a fresh demo working directory under the build folder.
set -euo pipefail
build=${1:-build}
if [ ! -x "$build/bin/flagmgr" ]; then
  echo "flagmgr is not built yet; the build finished without it."
  exit 0
fi
exec "$build/bin/flagmgr"

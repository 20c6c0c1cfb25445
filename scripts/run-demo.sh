#!/usr/bin/env bash
# Builds the shell and starts it on the bundled demo resource set.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build
cmake --preset default -DTEXTSHELL_TESTS=OFF -DTEXTSHELL_BENCH=OFF >/dev/null
cmake --build --preset default
cd build/demo
exec ../START "$@"

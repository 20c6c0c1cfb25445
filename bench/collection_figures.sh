#!/usr/bin/env bash
# A collection's figures (bench/collection_figures.mjs): builds shltool and the web edition,
# then publishes 10, 100 and 1,000 generated small sets and measures them in headless Chromium.
# Usage: bench/collection_figures.sh [COUNT...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test >/dev/null
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
cmake --preset default -DTEXTSHELL_TESTS=OFF -DTEXTSHELL_BENCH=OFF >/dev/null
cmake --build --preset default --target shltool >/dev/null
node bench/collection_figures.mjs build/shltool build-web/page "$@"

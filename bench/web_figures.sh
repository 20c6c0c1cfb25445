#!/usr/bin/env bash
# The web edition's figures (bench/web_figures.mjs): builds the web edition and the demo set,
# then measures the page in headless Chromium. Usage: bench/web_figures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test >/dev/null
cmake --preset default -DTEXTSHELL_TESTS=OFF -DTEXTSHELL_BENCH=OFF >/dev/null
cmake --build --preset default --target demo >/dev/null
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
exec node bench/web_figures.mjs build-web/page build/demo

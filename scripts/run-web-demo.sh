#!/usr/bin/env bash
# Builds the web edition and serves it with the bundled demo resource set on this machine
# (127.0.0.1, a free port, or the one given as the first argument), printing the address to
# open in a browser. Ctrl+C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh web
# The demo set comes from the plain build (shltool packs two of its documents).
cmake --preset default -DTEXTSHELL_TESTS=OFF -DTEXTSHELL_BENCH=OFF >/dev/null
cmake --build --preset default --target demo
cmake --preset web >/dev/null
cmake --build --preset web
port=()
if [ $# -gt 0 ]; then port=(--port "$1"); fi
exec node scripts/serve-web.mjs "${port[@]}" /=build-web/page /=build/demo

#!/usr/bin/env bash
# Builds the web edition and the bundled demo resource set, publishes the set with shltool web
# into build/web-demo (as a publisher does) and serves that folder on this machine (127.0.0.1,
# a free port, or the one given as the first argument), printing the address to open in a
# browser. Ctrl+C stops the server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh web
# The web edition first: the demo's game and viewer built for the web join the set when the
# plain build assembles it (shltool packs two of its documents).
cmake --preset web >/dev/null
cmake --build --preset web
cmake --preset default -DTEXTSHELL_TESTS=OFF -DTEXTSHELL_BENCH=OFF >/dev/null
cmake --build --preset default --target demo demo_game loadscn shltool
rm -rf build/web-demo
SHLTOOL_WEB=build-web/page build/shltool web build/demo build/web-demo
port=()
if [ $# -gt 0 ]; then port=(--port "$1"); fi
exec node scripts/serve-web.mjs "${port[@]}" /=build/web-demo

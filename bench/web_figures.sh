#!/usr/bin/env bash
# The web edition's figures (bench/web_figures.mjs): builds the web edition and the demo set,
# publishes the demo and a set whose game is a DOS program (tests/dos/key.asm) with shltool
# web, then measures the page in headless Chromium, and its speed in Chromium, Firefox ESR and
# WebKitGTK side by side (bench/web_engines.mjs); then a collection's figures at 10, 100 and
# 1,000 generated sets (bench/collection_figures.mjs, a few minutes more).
# Usage: bench/web_figures.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test >/dev/null
cmake --preset web >/dev/null
cmake --build --preset web >/dev/null
cmake --preset default -DTEXTSHELL_TESTS=OFF -DTEXTSHELL_BENCH=OFF >/dev/null
cmake --build --preset default --target demo demo_game loadscn shltool >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r build/demo "$work/dos-set"
rm -f "$work"/dos-set/LANTERN.EXE*
nasm -f bin -o "$work/dos-set/LANTERN.EXE" tests/dos/key.asm
SHLTOOL_WEB=build-web/page build/shltool web build/demo "$work/demo-site" >/dev/null
SHLTOOL_WEB=build-web/page build/shltool web "$work/dos-set" "$work/dos-site" >/dev/null
node bench/web_figures.mjs build-web/page build/demo "$work/demo-site" "$work/dos-site"
node bench/web_engines.mjs build-web/page build/demo
node bench/collection_figures.mjs build/shltool build-web/page

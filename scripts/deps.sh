#!/usr/bin/env bash
# Installs what building and testing need, only what is missing: Debian's packages, and for
# the web edition the npm packages of package-lock.json (npm ci; no browser is downloaded).
# Usage: scripts/deps.sh [build|web|test]
set -euo pipefail
cd "$(dirname "$0")/.."
mode=${1:-build}
want=(cmake ninja-build g++ pkg-config libncurses-dev libpng-dev libfreetype-dev libcups2-dev)
if [ "$mode" = web ] || [ "$mode" = test ]; then
  # The web edition: emscripten (with Debian's Node.js), the VGA fonts of its page.
  want+=(emscripten fonts-pc)
  command -v npm >/dev/null || want+=(npm)
fi
if [ "$mode" = test ]; then
  want+=(clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev tmux python3 cups cups-client valgrind
         dosbox nasm dpkg-dev file lintian chromium firefox-esr webkit2gtk-driver ansilove w3m
         screen xvfb xdotool xterm stterm python3-gi gir1.2-vte-2.91
         rxvt-unicode mlterm kitty qterminal ncurses-term)
fi
missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "$mode" = web ] || [ "$mode" = test ]; then
  # Again only when the lock file changed since the last install.
  if [ ! node_modules/.package-lock.json -nt package-lock.json ]; then
    npm ci --no-audit --no-fund
  fi
fi

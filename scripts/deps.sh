#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, only those that are missing.
# Usage: scripts/deps.sh [build|test]
set -euo pipefail
want=(cmake ninja-build g++ pkg-config libncurses-dev libpng-dev libfreetype-dev libcups2-dev)
if [ "${1:-build}" = test ]; then
  want+=(clang libclang-rt-14-dev googletest libgtest-dev libbenchmark-dev tmux python3 cups cups-client valgrind
         dosbox nasm fonts-pc dpkg-dev file lintian ansilove)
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

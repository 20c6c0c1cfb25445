#!/usr/bin/env bash
# Builds everything and runs every test: the plain build with the web edition (its page in
# headless Chromium), then the whole suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, with a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
jobs=$(nproc)

# The web edition, which the plain build's web tests serve.
cmake --preset web >/dev/null
cmake --build --preset web

# The ci presets: the default and sanitizer builds with their tests, warnings as errors, each
# in a folder of its own (build-ci, build-ci-sanitize), so that the demo's build/ stays as it is.
cmake --preset ci >/dev/null
cmake --build --preset ci
ctest --test-dir build-ci --output-on-failure -j "$jobs"

cmake --preset ci-sanitize >/dev/null
cmake --build --preset ci-sanitize
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-ci-sanitize --output-on-failure -j "$jobs"

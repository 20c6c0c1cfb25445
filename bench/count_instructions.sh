#!/usr/bin/env bash
# Instructions per output byte of the decoder and of the plain transcription of its rules,
# counted with callgrind (hardware counters are not always there). Needs build/bench_lzh.
# Usage: bench/count_instructions.sh [STREAM...]   (default: every stream)
set -euo pipefail
cd "$(dirname "$0")/.."
streams=("$@")
[ ${#streams[@]} -gt 0 ] || streams=(license-apache repeat-e5 pem-rebuild text-1MB)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-16s %10s %14s %14s %8s\n' stream bytes "decoder I/B" "baseline I/B" ratio
for s in "${streams[@]}"; do
  line=$(valgrind --tool=callgrind --callgrind-out-file="$out/cg" build/bench_lzh --once="$s" 2>/dev/null)
  bytes=$(sed -n 's/.*: \([0-9]*\) bytes.*/\1/p' <<<"$line")
  ann=$(callgrind_annotate --inclusive=yes --show-percs=no --auto=no "$out/cg" 2>/dev/null)
  fast=$(grep -E ':LzhExpand\(' <<<"$ann" | head -1 | awk '{gsub(",","",$1); print $1}')
  base=$(grep -E ':BaselineExpand\(' <<<"$ann" | head -1 | awk '{gsub(",","",$1); print $1}')
  awk -v s="$s" -v b="$bytes" -v f="$fast" -v g="$base" \
    'BEGIN { printf "%-16s %10d %14.1f %14.1f %7.2fx\n", s, b, f / b, g / b, g / f }'
done

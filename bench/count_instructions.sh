#!/usr/bin/env bash
# Instructions per byte of the decoder and the packer against their baselines (a decoder
# written plainly, one step at a time, and a plain greedy packer), counted with callgrind:
# hardware counters are not always there, and instruction counts do not depend on the load.
# Needs build/bench_lzh. Inputs are described in bench/bench_inputs.h.
# Usage: bench/count_instructions.sh [decode:NAME|pack:NAME ...]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=("$@")
[ ${#runs[@]} -gt 0 ] || runs=(decode:licenses decode:pem-rebuild decode:true decode:png
                                pack:licenses pack:true pack:png)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
printf '%-22s %10s %14s %14s %8s\n' run bytes "textshell I/B" "baseline I/B" ratio
for run in "${runs[@]}"; do
  case "$run" in
    decode:*) ours=LzhExpand; theirs=BaselineExpand ;;
    pack:*) ours=LzhPack; theirs=GreedyPack ;;
    *) echo "unknown run $run" >&2; exit 2 ;;
  esac
  line=$(valgrind --tool=callgrind --callgrind-out-file="$out/cg" build/bench_lzh --once="$run" 2>/dev/null)
  bytes=$(sed -n 's/.*: \([0-9]*\) bytes.*/\1/p' <<<"$line")
  ann=$(callgrind_annotate --inclusive=yes --show-percs=no --auto=no "$out/cg" 2>/dev/null)
  count() { grep -E ":$1\(" <<<"$ann" | head -1 | awk '{gsub(",","",$1); print $1}'; }
  awk -v s="$run" -v b="$bytes" -v f="$(count $ours)" -v g="$(count $theirs)" \
    'BEGIN { printf "%-22s %10d %14.1f %14.1f %7.2fx\n", s, b, f / b, g / b, g / f }'
done

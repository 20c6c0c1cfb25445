#!/usr/bin/env bash
# Every performance figure the project tracks, in one table: the decoder and the packer against
# their baselines (time and instructions per byte) on the licence-text chunks, on binary and on
# the literal-heavy reference stream; packed sizes; the real START's start-up CPU time and
# memory in a terminal; the bytes of its screens; shltool preview's redraw after a save. Builds
# what it needs in build/.
# Usage: bench/figures.sh   (takes a few minutes: the instruction counts run under valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default -DTEXTSHELL_BENCH=ON >/dev/null
cmake --build --preset default --target bench_lzh bench_start bench_preview >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

build/bench_lzh --benchmark_filter='^(Decode|DecodeBaseline|Pack|PackBaseline)/(licenses|pem-rebuild|true|png)$' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json \
  >"$out/time.json" 2>/dev/null
bench/count_instructions.sh decode:licenses decode:pem-rebuild pack:licenses pack:true pack:png >"$out/instructions.txt"
build/bench_lzh --sizes >"$out/sizes.txt"
build/bench_start >"$out/start.txt"
build/bench_preview >"$out/preview.txt"

python3 - "$out" <<'EOF'
import json, sys
out = sys.argv[1]
times = {}
for b in json.load(open(out + "/time.json"))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        times[b["run_name"]] = b
instructions = {}
for line in open(out + "/instructions.txt").read().splitlines()[1:]:
    run, _, ours, base, _ = line.split()
    instructions[run] = (float(ours), float(base))
sizes = [line.split() for line in open(out + "/sizes.txt").read().splitlines()[1:]]
start = dict(line.split() for line in open(out + "/start.txt").read().splitlines())
preview = dict(line.split() for line in open(out + "/preview.txt").read().splitlines())

def cpu(name):
    return times[name]["cpu_time"]

def row(figure, value, goal):
    print("| %s | %s | %s |" % (figure, value, goal))

print("| Figure | Measured | Goal |")
print("|---|---|---|")
row("Decode, instructions per output byte, licence chunks (callgrind)",
    "%.1f (baseline %.1f)" % instructions["decode:licenses"], "<= 30")
row("Decode, instructions per output byte, pem-rebuild (callgrind)",
    "%.1f (baseline %.1f)" % instructions["decode:pem-rebuild"], "-")
for name in ("licenses", "pem-rebuild", "true", "png"):
    goal = ">= 3x" if name in ("licenses", "pem-rebuild") else "-"
    row("Decode time, %s: baseline / textshell" % name,
        "%.2fx" % (cpu("DecodeBaseline/" + name) / cpu("Decode/" + name)), goal)
packed = times["Pack/licenses"]["packed"]
row("Packed size, 17 licence chunks (stream bytes)",
    "%d (greedy baseline %d)" % (packed, times["PackBaseline/licenses"]["packed"]), "<= 375,000")
for name in ("licenses", "true", "png"):
    mib = times["Pack/" + name]["bytes_per_second"] / (1 << 20)
    base = times["PackBaseline/" + name]["bytes_per_second"] / (1 << 20)
    row("Pack speed, %s (MiB/s, CPU time)" % name, "%.1f (greedy baseline %.1f)" % (mib, base),
        ">= 13.2 on the machine of the 15.4 figure" if name == "licenses" else "-")
row("Pack, instructions per byte, licence chunks (callgrind)", "%.1f (greedy baseline %.1f)" % instructions["pack:licenses"], "-")
row("Pack, instructions per byte, /bin/true (callgrind)", "%.1f (greedy baseline %.1f)" % instructions["pack:true"], "<= 313")
row("Pack, instructions per byte, PNG (callgrind)", "%.1f (greedy baseline %.1f)" % instructions["pack:png"], "<= 249")
row("START to the first menu, CPU (ms, median of 5)", start["start_cpu_ms"], "<= 5")
row("Peak RSS at the menu (MB)", "%.1f" % (int(start["peak_rss_kb"]) / 1000.0), "<= 6")
row("Bytes for the first menu (16 colours)", start["menu_bytes"], "<= 3,500")
row("Bytes for a document's first page", start["document_bytes"], "-")
row("Bytes for a page turn", start["page_turn_bytes"], "-")
row("Bytes for a key that changes nothing", start["unchanged_screen_bytes"], "-")
row("shltool preview, a saved file to the new frame (ms, median / slowest of 20)",
    "%s / %s" % (preview["preview_redraw_ms"], preview["preview_redraw_ms_max"]), "<= 100")
print()
print("Packed sizes (bytes of stream; the greedy baseline beside):")
for name, size, ours, greedy in sizes:
    print("  %-16s %6s -> %6s (greedy %s)" % (name, size, ours, greedy))
EOF

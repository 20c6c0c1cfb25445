#!/usr/bin/env bash
# Every performance figure the project tracks, in one table: the decoder and the packer against
# their baselines (time and instructions per byte) on text, machine code, a grey image, base64
# text and the demo documents; packed sizes; shltool's whole-process start, pack and unpack;
# the real START's start-up CPU time and memory in a terminal; the bytes of its screens; and
# shltool preview's redraw after a save. Builds what it needs in build/.
#
# The peer coder that the performance issues measured against is not part of the project; its
# figures are quoted, and the goals are checked through the project's own baselines (see
# bench/lzh_baseline.h): the plain decoder for decoding, the greedy packer for packing, each
# converted to a peer figure with the ratio measured between the two at the commit that the
# issue measured (PEER_OVER_GREEDY below).
# Usage: bench/figures.sh   (takes a few minutes: the instruction counts run under valgrind)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default -DTEXTSHELL_BENCH=ON >/dev/null
cmake --build --preset default --target bench_lzh bench_start bench_preview bench_publish shltool demo >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

kinds='licenses|bin|img|b64|demo'
build/bench_lzh --benchmark_filter="^(Decode|DecodeBaseline|Pack|PackBaseline)/($kinds|pem-rebuild)\$" \
  --benchmark_repetitions=7 --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$out/time.json" 2>/dev/null
bench/count_instructions.sh decode:licenses decode:bin decode:img decode:b64 decode:demo decode:pem-rebuild \
  pack:licenses pack:bin pack:img pack:b64 pack:demo pack:true pack:png \
  pack:zeros pack:abab pack:ab-random pack:collide >"$out/instructions.txt"
build/bench_lzh --sizes >"$out/sizes.txt"
build/bench_start >"$out/start.txt"
build/bench_preview >"$out/preview.txt"
build/bench_publish >"$out/publish.txt"
uptime >"$out/load.txt"

python3 - "$out" "$PWD" <<'PYEOF'
import json, os, shutil, statistics, subprocess, sys, tempfile
out, root = sys.argv[1], sys.argv[2]
times = {}
for b in json.load(open(out + "/time.json"))["benchmarks"]:
    if b.get("aggregate_name") in ("median", "min"):
        times[(b["run_name"], b["aggregate_name"])] = b
instructions = {}
for line in open(out + "/instructions.txt").read().splitlines()[1:]:
    run, _, ours, base, _ = line.split()
    instructions[run] = (float(ours), float(base))
sizes = [line.split() for line in open(out + "/sizes.txt").read().splitlines()[1:]]
start = dict(line.split() for line in open(out + "/start.txt").read().splitlines())
preview = dict(line.split() for line in open(out + "/preview.txt").read().splitlines())
publish = dict(line.split() for line in open(out + "/publish.txt").read().splitlines())

# The peer's figures as the issue quotes them (peer time / textshell time, in the same runs).
PEER_DECODE = {"licenses": 2.35, "bin": 1.88, "img": 2.35, "b64": 1.96}
PEER_PACK = {"licenses": 1.55, "bin": 1.46, "demo": 0.42}
# Peer time / greedy-baseline time: the issue's peer/textshell ratio times the textshell /
# greedy time measured here at the commit the issue measured (04637ea: greedy/textshell 0.661
# on licenses, 1.045 on bin, 0.848 on the demo documents; minimum of 5 interleaved runs).
PEER_OVER_GREEDY = {"licenses": 1.55 / 0.661, "bin": 1.46 / 1.045, "demo": 0.42 / 0.848}
NAMES = {"licenses": "text", "bin": "ELF binaries", "img": "grey image", "b64": "base64", "demo": "demo documents",
         "zeros": "64,000 zeros", "abab": '"abab..."', "ab-random": "random {a, b}", "collide": "hash-colliding 3-byte tokens"}
# The packer's worst inputs: the peer's instructions per byte as quoted, measured
# before on its own copies of these inputs (the sizes are compared with the greedy baseline, which
# like the peer takes the longest match in the whole window).
PEER_WORST = {"zeros": 303, "abab": 303, "ab-random": 963}
WORST_BEFORE = {"zeros": (427, 2706), "abab": (427, 2709), "ab-random": (1327, 10144), "collide": (771, 60984)}

def cpu(name, stat="min"):
    return times[(name, stat)]["cpu_time"]

def ratio(a, b):
    return "%.2fx (median %.2fx)" % (cpu(a) / cpu(b), cpu(a, "median") / cpu(b, "median"))

def row(figure, value, goal):
    print("| %s | %s | %s |" % (figure, value, goal))

print("| Figure | Measured | Goal |")
print("|---|---|---|")
for kind in ("licenses", "bin", "img", "b64", "demo", "pem-rebuild"):
    row("Decode, instructions per output byte, %s (callgrind)" % NAMES.get(kind, kind),
        "%.1f (baseline %.1f)" % instructions["decode:" + kind],
        "<= 30 (peer 125.7)" if kind == "licenses" else "-")
for kind in ("licenses", "bin", "img", "b64", "demo", "pem-rebuild"):
    goal = ">= 3x" if kind == "licenses" else "faster than before"
    peer = " (peer/textshell %.2fx before)" % PEER_DECODE[kind] if kind in PEER_DECODE else ""
    row("Decode time, baseline / textshell, %s%s" % (NAMES.get(kind, kind), peer),
        ratio("DecodeBaseline/" + kind, "Decode/" + kind), goal if kind != "pem-rebuild" else "-")
for kind in ("licenses", "bin", "img", "b64", "demo"):
    greedy = cpu("PackBaseline/" + kind) / cpu("Pack/" + kind)
    value = "%.2fx greedy/textshell" % greedy
    if kind in PEER_OVER_GREEDY:
        value += "; as peer/textshell %.2fx (before %.2fx)" % (greedy * PEER_OVER_GREEDY[kind], PEER_PACK[kind])
    row("Pack time, %s" % NAMES[kind], value, ">= 1.5x the peer" if kind in PEER_OVER_GREEDY else "-")
for kind in ("licenses", "bin", "img", "b64", "demo", "true", "png"):
    row("Pack, instructions per byte, %s (callgrind)" % NAMES.get(kind, kind),
        "%.1f (greedy baseline %.1f)" % instructions["pack:" + kind], "-")
packed_sizes = {line[0]: (int(line[2]), int(line[3])) for line in sizes}
for kind in ("zeros", "abab", "ab-random", "collide"):
    ours, greedy = packed_sizes[kind]
    before_i, before_size = WORST_BEFORE[kind]
    peer = "; the peer %d" % PEER_WORST[kind] if kind in PEER_WORST else ""
    row("Pack, worst input, %s: instructions per byte; packed size" % NAMES[kind],
        "%.1f (before %d%s); %d bytes (greedy baseline %d, before %d)" % (
            instructions["pack:" + kind][0], before_i, peer, ours, greedy, before_size),
        "no slower than the peer, no larger than greedy + a few bytes")
packed = times[("Pack/licenses", "median")]["packed"]
row("Packed size, 17 text chunks (stream bytes)",
    "%d (greedy baseline %d)" % (packed, times[("PackBaseline/licenses", "median")]["packed"]), "<= 374,728")

# shltool as a whole process: its start, and pack and unpack of the demo documents, beside a
# plain C program that reads the same file (cat): CPU time of the process (user + system,
# median of 21 runs, taken in turns), its page faults (minor: pages it touched first; the same
# in every run) and instructions from exec to exit (callgrind).
tool = os.path.join(root, "build/shltool")
work = tempfile.mkdtemp()
docs = ["INSTRUCT.SHL", "MENU.SHL", "ORDER.SHL", "PRODUCTS.SHL", "QUICK.SHL"]
for d in docs:
    shutil.copy(os.path.join(root, "demo/docs", d), os.path.join(work, "raw-" + d))
    shutil.copy(os.path.join(root, "build/demo", d), os.path.join(work, d))
def at(name):
    return os.path.join(work, name)
runs = {"info": [[tool, "info", at("MENU.SHL")]],
        "unpack": [[tool, "unpack", at(d), at("out")] for d in docs],
        "pack": [[tool, "pack", at("raw-" + d), at("out.SHL")] for d in docs],
        "cat": [[shutil.which("cat"), at("raw-" + d)] for d in docs]}
faults = {}
def cpu_ms(argv):
    # Started with posix_spawn (a vfork): a forked copy of this Python would count the pages
    # it copies before the exec as the program's own faults and time.
    pid = os.posix_spawn(argv[0], argv, os.environ,
                         file_actions=[(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0),
                                       (os.POSIX_SPAWN_OPEN, 2, os.devnull, os.O_WRONLY, 0)])
    _, status, usage = os.wait4(pid, 0)
    if status != 0:
        raise SystemExit("%s failed" % " ".join(argv))
    faults.setdefault(" ".join(argv), []).append(usage.ru_minflt + usage.ru_majflt)
    return (usage.ru_utime + usage.ru_stime) * 1000.0
samples = {k: [] for k in runs}
for _ in range(21):
    for k, argvs in runs.items():
        samples[k].append(sum(cpu_ms(a) for a in argvs) / len(argvs))
def instructions_of(argv):
    r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv, cwd=work,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace")
    for line in r.stderr.splitlines():
        if "Collected" in line:
            return int(line.split()[-1])
    return 0
cat_ms = statistics.median(samples["cat"])
def faults_of(k):
    return statistics.mean(statistics.median(faults[" ".join(a)]) for a in runs[k])
for k, what in (("info", "shltool info, one file (start)"), ("unpack", "shltool unpack, a demo document"),
                ("pack", "shltool pack, a demo document")):
    inst = statistics.mean(instructions_of(a) for a in runs[k])
    row("Whole process, %s: CPU ms (median); page faults; instructions" % what,
        "%.2f (cat of the same file %.2f); %.0f (cat %.0f); %.0f k" % (
            statistics.median(samples[k]), cat_ms, faults_of(k), faults_of("cat"), inst / 1000),
        "no slower than cat, fewer page faults (the peer: 84 faults for unpack, 95 for pack)")
row("Whole process, cat of a demo document: instructions", "%.0f k" % (statistics.mean(instructions_of(a) for a in runs["cat"]) / 1000), "-")
shutil.rmtree(work)

row("START to the first menu, CPU (ms, median of 5)", start["start_cpu_ms"], "<= 5")
row("Peak RSS at the menu (MB)", "%.1f" % (int(start["peak_rss_kb"]) / 1000.0), "<= 6")
row("Bytes for the first menu (16 colours)", start["menu_bytes"], "<= 3,500")
row("Bytes for a document's first page", start["document_bytes"], "-")
row("Bytes for a page turn", start["page_turn_bytes"], "-")
row("Bytes for a key that changes nothing", start["unchanged_screen_bytes"], "-")
row("shltool preview, a saved file to the new frame (ms, median / slowest of 20)",
    "%s / %s" % (preview["preview_redraw_ms"], preview["preview_redraw_ms_max"]), "<= 100")
row("shltool web, a set of %s files: into a new folder; over its own site (ms, median of 3)" % publish["files"],
    "%s; %s" % (publish["publish_new_ms"], publish["publish_overwrite_ms"]), "well under 10,000 (new)")
print()
print("Packed sizes (bytes of stream; the greedy baseline beside):")
for name, size, ours, greedy in sizes:
    print("  %-16s %7s -> %7s (greedy %s)" % (name, size, ours, greedy))
print()
print("Load while measuring:", open(out + "/load.txt").read().strip())
PYEOF

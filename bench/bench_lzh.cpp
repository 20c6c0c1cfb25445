// Benchmarks of the compressed resources: the decoder against one written plainly, one step
// at a time, the packer against a plain greedy encoder, and loading the demo set compressed.
// The inputs are described in bench_inputs.h.
//
// bench_lzh --once=decode:NAME decodes input NAME once with each decoder, and
// bench_lzh --once=pack:NAME packs it once with each packer, and exits: for counting
// instructions under callgrind (see bench/count_instructions.sh). bench_lzh --sizes prints
// the packed size of each demo document and each text behind a reference stream.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench_inputs.h"
#include "lzh_baseline.h"
#include "machine/headless.h"
#include "machine/system.h"
#include "resource/bload.h"
#include "resource/lzh.h"
#include "resource/lzh_pack.h"

namespace {

constexpr const char* REFERENCE_STREAMS[] = {"license-apache", "repeat-e5", "pem-rebuild"};

struct Stream {
    std::vector<uint8_t> packed;  // the LZH stream alone
    uint32_t expandedSize;
};

using Expander = uint32_t (*)(PtrSlot*, PtrSlot*, uint32_t, uint32_t, uint16_t);

uint32_t ExpandInto(Expander expand, const Stream& s, uint8_t* out) {
    PtrSlot source, sink;
    source.far = const_cast<uint8_t*>(s.packed.data());
    sink.far = out;
    return expand(&source, &sink, s.expandedSize, static_cast<uint32_t>(s.packed.size()), PTR_IN_FAR | PTR_OUT_FAR);
}

bool IsReferenceStream(const std::string& name) {
    for (const char* r : REFERENCE_STREAMS)
        if (name == r) return true;
    return false;
}

// The streams to decode for an input: a reference stream as it is stored, anything else as
// the packer makes it, chunk by chunk. Empty with a problem when the input is missing.
const std::vector<Stream>& GetStreams(const std::string& name, std::string& problem) {
    static std::map<std::string, std::vector<Stream>> made;
    auto it = made.find(name);
    if (it != made.end()) return it->second;
    std::vector<Stream> streams;
    if (IsReferenceStream(name)) {
        std::vector<uint8_t> c = ReadBytes(std::string(TEXTSHELL_SOURCE_DIR) + "/tests/fixtures/vectors/" + name + ".cmp1");
        if (c.size() >= 14) {
            uint32_t expanded = uint32_t(c[6]) | uint32_t(c[7]) << 8 | uint32_t(c[8]) << 16 | uint32_t(c[9]) << 24;
            streams.push_back(Stream{std::vector<uint8_t>(c.begin() + 14, c.end()), expanded});
        }
    } else {
        for (const auto& chunk : GetBenchInput(name).chunks)
            streams.push_back(Stream{LzhPack(chunk.data(), chunk.size()), static_cast<uint32_t>(chunk.size())});
    }
    if (streams.empty()) problem = "no stream for " + name + ": " + GetBenchInput(name).problem;
    return made[name] = std::move(streams);
}

void Decode(benchmark::State& state, const std::string& name, bool baseline) {
    std::string problem;
    const std::vector<Stream>& streams = GetStreams(name, problem);
    if (streams.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    size_t bytes = 0;
    std::vector<std::vector<uint8_t>> outs, checks;
    for (const Stream& s : streams) {
        bytes += s.expandedSize;
        outs.emplace_back(s.expandedSize);
        checks.emplace_back(s.expandedSize);
    }
    Expander expand = baseline ? BaselineExpand : LzhExpand;
    for (auto _ : state) {
        for (size_t i = 0; i < streams.size(); ++i) benchmark::DoNotOptimize(ExpandInto(expand, streams[i], outs[i].data()));
        benchmark::ClobberMemory();
    }
    // Both decoders, and for packed inputs the input itself, must agree.
    for (size_t i = 0; i < streams.size(); ++i) {
        ExpandInto(baseline ? LzhExpand : BaselineExpand, streams[i], checks[i].data());
        bool packed = !IsReferenceStream(name);
        if (outs[i] != checks[i] || (packed && outs[i] != GetBenchInput(name).chunks[i]))
            state.SkipWithError("the decoders disagree");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["ns/byte"] = benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(bytes),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Pack(benchmark::State& state, const std::string& name, bool baseline) {
    const BenchInput& input = GetBenchInput(name);
    if (input.chunks.empty()) {
        state.SkipWithError(input.problem.c_str());
        return;
    }
    size_t packed = 0;
    for (auto _ : state) {
        packed = 0;
        for (const auto& chunk : input.chunks) {
            std::vector<uint8_t> stream = baseline ? GreedyPack(chunk.data(), chunk.size()) : LzhPack(chunk.data(), chunk.size());
            packed += stream.size();
            benchmark::DoNotOptimize(stream.data());
        }
    }
    size_t bytes = TotalBytes(input);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["packed"] = static_cast<double>(packed);
    state.counters["ratio%"] = 100.0 * static_cast<double>(packed) / static_cast<double>(bytes);
}

// The seven demo files, all stored as "CMP1", loaded through BLoad from memory.
void LoadDemoSet(benchmark::State& state) {
    static const char* const names[] = {"BKGND.SHL",  "MENU.SHL",  "PRODUCTS.SHL", "INSTRUCT.SHL",
                                        "QUICK.SHL", "ORDER.SHL", "NAME.SHL"};
    std::vector<std::pair<std::string, std::string>> files;
    size_t expanded = 0;
    for (const char* name : names) {
        // Whatever form the built demo set has, take the bytes that the shell loads from it.
        HeadlessReset();
        std::vector<uint8_t> raw = ReadBytes(std::string(TEXTSHELL_BINARY_DIR) + "/demo/" + name);
        HeadlessClearFiles();
        HeadlessPutFile(name, std::string(raw.begin(), raw.end()));
        uint8_t* slot = nullptr;
        uint32_t size = BLoad(name, &slot);
        if (size == 0) {
            state.SkipWithError((std::string("the demo set lacks ") + name + "; build it first").c_str());
            return;
        }
        std::vector<uint8_t> packed = LzhPackContainer(slot, size);
        files.emplace_back(name, std::string(packed.begin(), packed.end()));
        expanded += size;
    }
    HeadlessReset();
    HeadlessClearFiles();
    for (const auto& [name, bytes] : files) HeadlessPutFile(name, bytes);
    for (auto _ : state) {
        for (const char* name : names) {
            uint8_t* slot = nullptr;
            benchmark::DoNotOptimize(BLoad(name, &slot));
        }
        // The shell never gives its resources back; a fresh PC stands in for the next run.
        state.PauseTiming();
        HeadlessReset();
        state.ResumeTiming();
    }
    state.counters["expanded"] = static_cast<double>(expanded);
    HeadlessClearFiles();
}

// The least time of the repetitions: on a machine that others share, the run that was
// disturbed least.
double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

void RegisterAll() {
    for (const char* name : {"licenses", "bin", "img", "b64", "demo", "pem-rebuild", "true", "png", "license-apache", "repeat-e5"}) {
        benchmark::RegisterBenchmark((std::string("Decode/") + name).c_str(), Decode, std::string(name), false)->ComputeStatistics("min", Least);
        benchmark::RegisterBenchmark((std::string("DecodeBaseline/") + name).c_str(), Decode, std::string(name), true)->ComputeStatistics("min", Least);
    }
    for (const char* name : {"licenses", "bin", "img", "b64", "demo", "true", "png", "license-apache", "pem-rebuild", "repeat-e5",
                             "zeros", "abab", "ab-random", "collide"}) {
        benchmark::RegisterBenchmark((std::string("Pack/") + name).c_str(), Pack, std::string(name), false)->ComputeStatistics("min", Least);
        benchmark::RegisterBenchmark((std::string("PackBaseline/") + name).c_str(), Pack, std::string(name), true)->ComputeStatistics("min", Least);
    }
    benchmark::RegisterBenchmark("LoadDemoSetCompressed", LoadDemoSet)->Unit(benchmark::kMicrosecond);
}

// One decode or pack of an input with each side, for callgrind. Prints the input's size.
int Once(const std::string& what) {
    size_t colon = what.find(':');
    std::string verb = what.substr(0, colon), name = colon == std::string::npos ? "" : what.substr(colon + 1);
    bool agree = true;
    size_t bytes = 0;
    if (verb == "decode") {
        std::string problem;
        const std::vector<Stream>& streams = GetStreams(name, problem);
        if (streams.empty()) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 2;
        }
        for (const Stream& s : streams) {
            std::vector<uint8_t> a(s.expandedSize), b(s.expandedSize);
            ExpandInto(LzhExpand, s, a.data());
            ExpandInto(BaselineExpand, s, b.data());
            agree &= a == b;
            bytes += s.expandedSize;
        }
    } else if (verb == "pack") {
        const BenchInput& input = GetBenchInput(name);
        if (input.chunks.empty()) {
            std::fprintf(stderr, "%s\n", input.problem.c_str());
            return 2;
        }
        for (const auto& chunk : input.chunks) {
            std::vector<uint8_t> packed = LzhPack(chunk.data(), chunk.size());
            GreedyPack(chunk.data(), chunk.size());
            std::vector<uint8_t> back(chunk.size());
            ExpandInto(BaselineExpand, Stream{packed, static_cast<uint32_t>(chunk.size())}, back.data());
            agree &= back == chunk;
            bytes += chunk.size();
        }
    } else {
        std::fprintf(stderr, "--once=decode:NAME or --once=pack:NAME\n");
        return 2;
    }
    std::printf("%s: %zu bytes, %s\n", what.c_str(), bytes, agree ? "agree" : "DISAGREE");
    return agree ? 0 : 1;
}

// The packed size of each demo document and each text behind a reference stream, and of each
// of the larger inputs (its chunks together), with the plain greedy packer's beside it.
int Sizes() {
    std::printf("%-16s %7s %8s %8s\n", "input", "bytes", "packed", "greedy");
    for (const char* name : {"demo", "license-apache", "pem-rebuild", "repeat-e5"}) {
        const BenchInput& input = GetBenchInput(name);
        if (input.chunks.empty()) {
            std::fprintf(stderr, "%s\n", input.problem.c_str());
            return 2;
        }
        for (size_t i = 0; i < input.chunks.size(); ++i) {
            const auto& chunk = input.chunks[i];
            std::printf("%-16s %7zu %8zu %8zu\n", input.name == "demo" ? DEMO_DOCUMENTS[i] : name, chunk.size(),
                        LzhPack(chunk.data(), chunk.size()).size(), GreedyPack(chunk.data(), chunk.size()).size());
        }
    }
    for (const char* name : {"licenses", "bin", "img", "b64", "png", "true", "zeros", "abab", "ab-random", "collide"}) {
        const BenchInput& input = GetBenchInput(name);
        if (input.chunks.empty()) {
            std::fprintf(stderr, "%s\n", input.problem.c_str());
            return 2;
        }
        size_t packed = 0, greedy = 0;
        for (const auto& chunk : input.chunks) {
            packed += LzhPack(chunk.data(), chunk.size()).size();
            greedy += GreedyPack(chunk.data(), chunk.size()).size();
        }
        std::printf("%-16s %7zu %8zu %8zu\n", name, TotalBytes(input), packed, greedy);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], "--once=", 7) == 0) return Once(argv[1] + 7);
    if (argc == 2 && std::strcmp(argv[1], "--sizes") == 0) return Sizes();
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

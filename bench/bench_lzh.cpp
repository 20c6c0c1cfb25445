// Benchmarks of the compressed resources: the decoder against a plain transcription of its
// rules, the packer against a plain greedy encoder, and loading the demo set compressed.
//
// bench_lzh --once=NAME decodes stream NAME once with each decoder and exits, for counting
// instructions under callgrind (see bench/count_instructions.sh).
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "lzh_baseline.h"
#include "machine/headless.h"
#include "machine/pc.h"
#include "machine/system.h"
#include "resource/bload.h"
#include "resource/lzh.h"
#include "resource/lzh_pack.h"

namespace {

struct Stream {
    std::vector<uint8_t> packed;  // the LZH stream alone
    uint32_t expandedSize;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Stream FromContainer(const std::string& c) {
    auto le = [&](size_t at) {
        return uint32_t(uint8_t(c[at])) | uint32_t(uint8_t(c[at + 1])) << 8 | uint32_t(uint8_t(c[at + 2])) << 16 |
               uint32_t(uint8_t(c[at + 3])) << 24;
    };
    return Stream{std::vector<uint8_t>(c.begin() + 14, c.end()), le(6)};
}

std::vector<uint8_t> Expand(const Stream& s) {
    std::vector<uint8_t> out(s.expandedSize);
    PtrSlot source, sink;
    source.far = const_cast<uint8_t*>(s.packed.data());
    sink.far = out.data();
    LzhExpand(&source, &sink, s.expandedSize, static_cast<uint32_t>(s.packed.size()), PTR_IN_FAR | PTR_OUT_FAR);
    return out;
}

// English text of about 1 MB: the licence text of the reference streams, over and over. The
// window is 4 KB, so the repeats 11 KB apart are never seen as copies.
std::vector<uint8_t> MegabyteOfText(const std::vector<uint8_t>& licence) {
    std::vector<uint8_t> text;
    while (text.size() < (1u << 20)) text.insert(text.end(), licence.begin(), licence.end());
    text.resize(1u << 20);
    return text;
}

// A stream by name: one of the three reference streams, or text-1MB, the megabyte of text
// packed. Made on first use.
const Stream& GetStream(const std::string& name) {
    static std::map<std::string, Stream> streams;
    auto it = streams.find(name);
    if (it != streams.end()) return it->second;
    Stream s;
    if (name == "text-1MB") {
        std::vector<uint8_t> text = MegabyteOfText(Expand(GetStream("license-apache")));
        s = Stream{LzhPack(text.data(), text.size()), static_cast<uint32_t>(text.size())};
    } else {
        s = FromContainer(ReadAll(std::string(TEXTSHELL_SOURCE_DIR) + "/tests/fixtures/vectors/" + name + ".cmp1"));
    }
    return streams[name] = s;
}

void Decode(benchmark::State& state, const std::string& name, bool baseline) {
    const Stream& s = GetStream(name);
    std::vector<uint8_t> out(s.expandedSize);
    for (auto _ : state) {
        PtrSlot source, sink;
        source.far = const_cast<uint8_t*>(s.packed.data());
        sink.far = out.data();
        uint32_t n = (baseline ? BaselineExpand : LzhExpand)(&source, &sink, s.expandedSize,
                                                              static_cast<uint32_t>(s.packed.size()), PTR_IN_FAR | PTR_OUT_FAR);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * s.expandedSize);
    state.counters["ns/byte"] = benchmark::Counter(static_cast<double>(state.iterations()) * s.expandedSize,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (!baseline) {
        out.assign(out.size(), 0);
        std::vector<uint8_t> check(s.expandedSize);
        PtrSlot a, b, c, d;
        a.far = const_cast<uint8_t*>(s.packed.data());
        b.far = out.data();
        c.far = const_cast<uint8_t*>(s.packed.data());
        d.far = check.data();
        LzhExpand(&a, &b, s.expandedSize, static_cast<uint32_t>(s.packed.size()), PTR_IN_FAR | PTR_OUT_FAR);
        BaselineExpand(&c, &d, s.expandedSize, static_cast<uint32_t>(s.packed.size()), PTR_IN_FAR | PTR_OUT_FAR);
        if (out != check) state.SkipWithError("the decoders disagree");
    }
}

// Inputs for the packer: the megabyte of text, and the expanded reference streams.
const std::map<std::string, std::vector<uint8_t>>& PackInputs() {
    static const std::map<std::string, std::vector<uint8_t>> inputs = [] {
        std::map<std::string, std::vector<uint8_t>> m;
        for (const char* name : {"license-apache", "pem-rebuild", "repeat-e5"}) m[name] = Expand(GetStream(name));
        m["text-1MB"] = MegabyteOfText(m["license-apache"]);
        return m;
    }();
    return inputs;
}

void Pack(benchmark::State& state, const std::string& name, bool greedy) {
    const std::vector<uint8_t>& input = PackInputs().at(name);
    size_t packed = 0;
    for (auto _ : state) {
        std::vector<uint8_t> stream = greedy ? GreedyPack(input.data(), input.size()) : LzhPack(input.data(), input.size());
        packed = stream.size();
        benchmark::DoNotOptimize(stream.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * input.size()));
    state.counters["packed"] = static_cast<double>(packed);
    state.counters["ratio%"] = 100.0 * static_cast<double>(packed) / static_cast<double>(input.size());
}

// The seven demo files, all stored as "CMP1", loaded through BLoad from memory.
void LoadDemoSet(benchmark::State& state) {
    static const char* const names[] = {"BKGND.SHL",  "MENU.SHL",  "PRODUCTS.SHL", "INSTRUCT.SHL",
                                        "QUICK.SHL", "ORDER.SHL", "NAME.SHL"};
    std::vector<PcMemoryFile> files;
    size_t expanded = 0;
    for (const char* name : names) {
        // Whatever form the built demo set has, take the bytes that the shell loads from it.
        HeadlessReset();
        std::string raw = ReadAll(std::string(TEXTSHELL_BINARY_DIR) + "/demo/" + name);
        std::vector<PcMemoryFile> one{{name, std::vector<uint8_t>(raw.begin(), raw.end())}};
        PcUseMemoryFiles(&one);
        uint8_t* slot = nullptr;
        uint32_t size = BLoad(name, &slot);
        if (size == 0) {
            state.SkipWithError((std::string("the demo set lacks ") + name + "; build it first").c_str());
            return;
        }
        files.push_back({name, LzhPackContainer(slot, size)});
        expanded += size;
    }
    HeadlessReset();
    PcUseMemoryFiles(&files);
    for (auto _ : state) {
        for (const char* name : names) {
            uint8_t* slot = nullptr;
            benchmark::DoNotOptimize(BLoad(name, &slot));
        }
        // The shell never gives its resources back; a fresh PC stands in for the next run.
        state.PauseTiming();
        HeadlessReset();
        PcUseMemoryFiles(&files);
        state.ResumeTiming();
    }
    state.counters["expanded"] = static_cast<double>(expanded);
    PcUseMemoryFiles(nullptr);
}

void RegisterAll() {
    for (const char* name : {"license-apache", "repeat-e5", "pem-rebuild", "text-1MB"}) {
        benchmark::RegisterBenchmark((std::string("Decode/") + name).c_str(), Decode, std::string(name), false);
        benchmark::RegisterBenchmark((std::string("DecodeBaseline/") + name).c_str(), Decode, std::string(name), true);
    }
    for (const char* name : {"license-apache", "pem-rebuild", "repeat-e5", "text-1MB"}) {
        benchmark::RegisterBenchmark((std::string("Pack/") + name).c_str(), Pack, std::string(name), false);
        benchmark::RegisterBenchmark((std::string("PackGreedy/") + name).c_str(), Pack, std::string(name), true);
    }
    benchmark::RegisterBenchmark("LoadDemoSetCompressed", LoadDemoSet)->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strncmp(argv[1], "--once=", 7) == 0) {
        const Stream& s = GetStream(argv[1] + 7);
        std::vector<uint8_t> a(s.expandedSize), b(s.expandedSize);
        PtrSlot in1, out1, in2, out2;
        in1.far = in2.far = const_cast<uint8_t*>(s.packed.data());
        out1.far = a.data();
        out2.far = b.data();
        LzhExpand(&in1, &out1, s.expandedSize, static_cast<uint32_t>(s.packed.size()), PTR_IN_FAR | PTR_OUT_FAR);
        BaselineExpand(&in2, &out2, s.expandedSize, static_cast<uint32_t>(s.packed.size()), PTR_IN_FAR | PTR_OUT_FAR);
        std::printf("%s: %u bytes, decoders %s\n", argv[1] + 7, s.expandedSize, a == b ? "agree" : "DISAGREE");
        return a == b ? 0 : 1;
    }
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The LZH decoder on arbitrary streams and sizes. The input is read as a "CMP1" container
// without looking at the magic or the method: expandedSize at offset 6, packedSize at 10 (cut
// to the bytes present), the stream from 14, so cuts of the reference streams are seeds as
// they are. Every stream is decoded from far memory into far memory (the fast path), into a
// block of exactly the size given; up to 16 KB of output it is decoded again from a stdio
// stream (byte by byte, the plain way), into a stream or far memory, and both must agree
// and deliver exactly expandedSize bytes. The output is at most 8 bytes per input byte, plus
// 256 (OutputRoom), up to the loader's 64 KB.
// Seeds: cuts of tests/fixtures/vectors/*.cmp1 (make_seeds.py); the tree rebuild, which needs
// 32 KB of output and more, is left to the unit tests.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "resource/container.h"
#include "resource/lzh.h"

namespace {

// The longest output an input of n stream bytes is given. A run's work grows with its output,
// so tying the output to the input's length turns libFuzzer's preference for short inputs
// into a preference for fast runs. Text expands about threefold; what expands more (long
// runs of copies) loses only its tail, which repeats what came before.
uint32_t OutputRoom(size_t n) { return static_cast<uint32_t>(8 * n + 256); }

}  // namespace

// As in fuzz_bload.cpp: no fill of new blocks, a smaller hold on freed ones.
extern "C" const char* __asan_default_options() { return "max_malloc_fill_size=0:quarantine_size_mb=32"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < CMP1_DATA_OFFSET) return 0;
    // The header fields as a "CMP1" container's, whatever the magic says.
    const ResourceHeader header = ParseHeader(CONTAINER_CMP1, data + CONTAINER_MAGIC_SIZE, size - CONTAINER_MAGIC_SIZE);
    const size_t streamBytes = size - CMP1_DATA_OFFSET;
    uint32_t expandedSize = header.expandedSize % (1u << 16);
    uint32_t room = OutputRoom(streamBytes);
    if (expandedSize > room) expandedSize %= room + 1;
    uint32_t packedSize = header.packedSize;
    if (packedSize > streamBytes) packedSize = static_cast<uint32_t>(streamBytes);

    // Blocks of exactly the sizes given, left uninitialised: the decoder writes every output
    // byte, and the comparison below reads them all.
    std::unique_ptr<uint8_t[]> in(new uint8_t[packedSize]);
    if (packedSize != 0) std::memcpy(in.get(), data + CMP1_DATA_OFFSET, packedSize);
    std::unique_ptr<uint8_t[]> out(new uint8_t[expandedSize]);
    PtrSlot source, sink;
    source.far = in.get();
    sink.far = out.get();
    uint32_t produced = LzhExpand(&source, &sink, expandedSize, packedSize, PTR_IN_FAR | PTR_OUT_FAR);
    if (produced != expandedSize || sink.far != out.get() + expandedSize) std::abort();
    if (source.far > in.get() + packedSize) std::abort();
    if (expandedSize > 16384) return 0;

    // The second decode reads the source byte by byte through a stdio stream. Its output goes
    // to a stream too, or (when bit 0 of offset 5, the method's high byte, is set) to far
    // memory: both ways of writing are compared, each in half the runs.
    std::FILE* inStream = packedSize != 0 ? fmemopen(in.get(), packedSize, "rb") : nullptr;
    // An empty input has no stream to open; with packedSize 0 none is ever read.
    if (inStream == nullptr && packedSize != 0) std::abort();
    PtrSlot streamSource, streamSink;
    streamSource.stream = inStream;
    char* written = nullptr;
    size_t writtenSize = 0;
    std::unique_ptr<uint8_t[]> farAgain;
    uint16_t sinkKind = PTR_OUT_STREAM;
    if (header.method >> 8 & 1) {
        sinkKind = PTR_OUT_FAR;
        farAgain.reset(new uint8_t[expandedSize]);
        streamSink.far = farAgain.get();
        written = reinterpret_cast<char*>(farAgain.get());
    } else {
        streamSink.stream = open_memstream(&written, &writtenSize);
        if (streamSink.stream == nullptr) std::abort();
    }
    uint32_t again = LzhExpand(&streamSource, &streamSink, expandedSize, packedSize, PTR_IN_STREAM | sinkKind);
    if (sinkKind == PTR_OUT_FAR) {
        writtenSize = static_cast<size_t>(streamSink.far - farAgain.get());
    } else {
        std::fclose(streamSink.stream);
    }
    if (again != expandedSize || writtenSize != expandedSize ||
        (expandedSize != 0 && std::memcmp(written, out.get(), expandedSize) != 0))
        std::abort();
    if (inStream != nullptr) {
        if (std::ftell(inStream) != source.far - in.get()) std::abort();
        std::fclose(inStream);
    }
    if (sinkKind == PTR_OUT_STREAM) std::free(written);
    return 0;
}

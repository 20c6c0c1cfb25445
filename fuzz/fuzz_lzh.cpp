// The LZH decoder on arbitrary streams and sizes. The input is read as a "CMP1" container
// without looking at the magic or the method: expandedSize at offset 6, packedSize at 10 (cut
// to the bytes present), the stream from 14, so the reference streams are seeds as they are.
// Every stream is decoded from far memory into far memory (the fast path), into a block of
// exactly the size given; up to 16 KB of output it is decoded again through stdio streams (byte
// by byte, as the rules read), and both must agree and deliver exactly expandedSize bytes.
// Larger outputs (up to the loader's 64 KB, enough for tree rebuilds) take the fast path
// alone: the byte-by-byte decode of each would slow the run a hundredfold.
// Seeds: tests/fixtures/vectors/*.cmp1 and shorter cuts of them (make_seeds.py).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "resource/lzh.h"

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The longest output an input of n stream bytes is given. A run's work grows with its output,
// so tying the output to the input's length turns libFuzzer's preference for short inputs
// into a preference for fast runs; and no output is out of reach, since real streams expand
// at most about 24-fold (30-byte copies at one offset, the densest case).
uint32_t OutputRoom(size_t n) { return static_cast<uint32_t>(8 * n + 256); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 14) return 0;
    uint32_t expandedSize = Le32(data + 6) % (1u << 16);
    uint32_t room = OutputRoom(size - 14);
    if (expandedSize > room) expandedSize %= room + 1;
    uint32_t packedSize = Le32(data + 10);
    if (packedSize > size - 14) packedSize = static_cast<uint32_t>(size - 14);

    // Blocks of exactly the sizes given, left uninitialised: the decoder writes every output
    // byte, and the comparison below reads them all.
    std::unique_ptr<uint8_t[]> in(new uint8_t[packedSize]);
    if (packedSize != 0) std::memcpy(in.get(), data + 14, packedSize);
    std::unique_ptr<uint8_t[]> out(new uint8_t[expandedSize]);
    PtrSlot source, sink;
    source.far = in.get();
    sink.far = out.get();
    uint32_t produced = LzhExpand(&source, &sink, expandedSize, packedSize, PTR_IN_FAR | PTR_OUT_FAR);
    if (produced != expandedSize || sink.far != out.get() + expandedSize) std::abort();
    if (source.far > in.get() + packedSize) std::abort();
    if (expandedSize > 16384) return 0;

    std::FILE* inStream = packedSize != 0 ? fmemopen(in.get(), packedSize, "rb") : nullptr;
    char* written = nullptr;
    size_t writtenSize = 0;
    std::FILE* outStream = open_memstream(&written, &writtenSize);
    if (outStream == nullptr) std::abort();
    PtrSlot streamSource, streamSink;
    streamSource.stream = inStream;
    streamSink.stream = outStream;
    // An empty input has no stream to open; with packedSize 0 none is ever read.
    if (inStream == nullptr && packedSize != 0) std::abort();
    uint32_t again = LzhExpand(&streamSource, &streamSink, expandedSize, packedSize, PTR_IN_STREAM | PTR_OUT_STREAM);
    std::fclose(outStream);
    if (again != expandedSize || writtenSize != expandedSize ||
        (expandedSize != 0 && std::memcmp(written, out.get(), expandedSize) != 0))
        std::abort();
    if (inStream != nullptr) {
        if (std::ftell(inStream) != source.far - in.get()) std::abort();
        std::fclose(inStream);
    }
    std::free(written);
    return 0;
}

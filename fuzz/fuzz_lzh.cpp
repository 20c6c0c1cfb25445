// The LZH decoder on arbitrary streams and sizes. The input is read as a "CMP1" container
// without looking at the magic or the method: expandedSize at offset 6, packedSize at 10 (cut
// to the bytes present), the stream from 14, so the reference streams are seeds as they are.
// Every stream is decoded from far memory into far memory (the fast path), into a buffer of
// exactly the size given; up to 16 KB of output it is decoded again through stdio streams (byte
// by byte, as the rules read), and both must agree and deliver exactly expandedSize bytes.
// Larger outputs (up to the loader's 64 KB, enough for tree rebuilds) take the fast path
// alone: the byte-by-byte decode of each would slow the run a hundredfold.
// Seeds: tests/fixtures/vectors/*.cmp1.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "resource/lzh.h"

namespace {

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 14) return 0;
    uint32_t expandedSize = Le32(data + 6) % (1u << 16);
    // The method field is not looked at otherwise: its top bit asks for a short output, so that
    // most runs decode a few KB and the run goes fast, while the seeds keep their full sizes.
    if (data[4] & 0x80) expandedSize %= 4096;
    uint32_t packedSize = Le32(data + 10);
    if (packedSize > size - 14) packedSize = static_cast<uint32_t>(size - 14);

    std::vector<uint8_t> in(data + 14, data + 14 + packedSize);
    std::vector<uint8_t> out(expandedSize);
    PtrSlot source, sink;
    source.far = in.data();
    sink.far = out.data();
    uint32_t produced = LzhExpand(&source, &sink, expandedSize, packedSize, PTR_IN_FAR | PTR_OUT_FAR);
    if (produced != expandedSize || sink.far != out.data() + expandedSize) std::abort();
    if (source.far > in.data() + packedSize) std::abort();
    if (expandedSize > 16384) return 0;

    std::FILE* inStream = fmemopen(in.empty() ? nullptr : in.data(), in.size(), "rb");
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
        (expandedSize != 0 && std::memcmp(written, out.data(), expandedSize) != 0))
        std::abort();
    if (inStream != nullptr) {
        if (std::ftell(inStream) != source.far - in.data()) std::abort();
        std::fclose(inStream);
    }
    std::free(written);
    return 0;
}

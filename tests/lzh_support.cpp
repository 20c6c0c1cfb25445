/*
 * Loads the reference fixtures once, builds and splits CMP1 containers, and runs the decoder and
 * BLoad from memory for the tests. The header is "CMP1", a 2-byte method, a 4-byte expandedSize
 * and a 4-byte packedSize, all little-endian. MakeCmp1 writes these fields, ReferenceVectors reads
 * the two sizes back from offsets 6 and 10, and StreamOf drops the header.
 */
#include "lzh_support.h"

#include <gtest/gtest.h>

#include "resource/bload.h"
#include "resource/lzh.h"
#include "support.h"

namespace {

// Builds the value from the highest byte down, so bytes 12 00 00 00 at at give 18.
uint32_t Le(const std::string& s, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + i]);
    return v;
}

// Appends v least significant byte first: 18 with bytes 4 gives 12 00 00 00 (hex).
void PutLe(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
}

}  // namespace

const std::vector<ReferenceVector>& ReferenceVectors() {
    // The lambda runs on the first call only; every later call returns the same list.
    static const std::vector<ReferenceVector> vectors = [] {
        std::vector<ReferenceVector> list;
        for (const char* name : {"license-apache", "repeat-e5", "pem-rebuild"}) {
            std::string dir = std::string(TEXTSHELL_SOURCE_DIR) + "/tests/fixtures/vectors/";
            ReferenceVector v;
            v.name = name;
            v.container = ReadFile(dir + name + ".cmp1");
            // Keeps only the 64 hex digits, dropping anything after them such as a newline.
            v.sha256 = ReadFile(dir + name + ".sha256").substr(0, 64);
            // A file shorter than the header would make the reads at offsets 6 to 13 run past its
            // end, so the run aborts.
            if (v.container.size() < 14) std::abort();
            v.expandedSize = Le(v.container, 6, 4);
            v.packedSize = Le(v.container, 10, 4);
            list.push_back(v);
        }
        return list;
    }();
    return vectors;
}

std::string LicenseText() {
    const ReferenceVector& v = ReferenceVectors()[0];
    return ExpandFromMemory(StreamOf(v.container), v.expandedSize, v.packedSize);
}

std::string MakeCmp1(uint16_t method, uint32_t expandedSize, uint32_t packedSize, const std::string& stream) {
    std::string s = "CMP1";
    PutLe(s, method, 2);
    PutLe(s, expandedSize, 4);
    PutLe(s, packedSize, 4);
    return s + stream;
}

std::string StreamOf(const std::string& container) { return container.substr(14); }

std::string ExpandFromMemory(const std::string& stream, uint32_t expandedSize, uint32_t packedSize,
                             uint32_t* bytesTaken) {
    // Takes at most packedSize bytes, or all of stream when it is shorter, so the decoder sees
    // nothing past the claimed stream.
    std::vector<uint8_t> in(stream.begin(), stream.begin() + std::min<size_t>(packedSize, stream.size()));
    std::vector<uint8_t> out(expandedSize);
    PtrSlot source, sink;
    source.far = in.data();
    sink.far = out.data();
    // LzhExpand advances both slots as it reads and writes; the checks below need exactly
    // expandedSize bytes out and the sink at the block's end.
    uint32_t produced = LzhExpand(&source, &sink, expandedSize, static_cast<uint32_t>(in.size()),
                                  PTR_IN_FAR | PTR_OUT_FAR);
    EXPECT_EQ(produced, expandedSize);
    EXPECT_EQ(sink.far, out.data() + expandedSize);
    // The bytes consumed are the distance the source pointer moved from the start of in.
    if (bytesTaken != nullptr) *bytesTaken = static_cast<uint32_t>(source.far - in.data());
    return std::string(out.begin(), out.end());
}

uint32_t LoadThroughBLoad(const std::string& bytes, std::string* loaded) {
    HeadlessPutFile("NAME.SHL", bytes);
    uint8_t* slot = nullptr;
    uint32_t size = BLoad("NAME.SHL", &slot);
    HeadlessRemoveFile("NAME.SHL");
    // When BLoad returns 0 or leaves the slot null, *loaded is not touched.
    if (size != 0 && slot != nullptr) loaded->assign(reinterpret_cast<char*>(slot), size);
    return size;
}

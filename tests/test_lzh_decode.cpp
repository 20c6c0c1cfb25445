// The LZH decoder against the reference streams, through every kind of source and sink.
#include <gtest/gtest.h>

#include <cstdio>

#include "lzh_support.h"
#include "machine/headless.h"
#include "machine/system.h"
#include "resource/lzh.h"
#include "sha256.h"
#include "support.h"

namespace {

class LzhDecode : public ::testing::Test {
protected:
    void SetUp() override { HeadlessReset(); }
};

TEST_F(LzhDecode, ReferenceStreamsLoadThroughBLoad) {
    for (const auto& v : ReferenceVectors()) {
        SCOPED_TRACE(v.name);
        HeadlessReset();
        std::string loaded;
        ASSERT_EQ(LoadThroughBLoad(v.container, &loaded), v.expandedSize);
        EXPECT_EQ(Sha256Hex(loaded), v.sha256);
        // The temporary copy is gone; only the output block stays.
        EXPECT_EQ(FarCoreLeft(), FAR_HEAP_DEFAULT - v.expandedSize);
    }
}

// The final refill of each stream reaches for a byte past packedSize: what lies there must
// not matter, and must not be read.
TEST_F(LzhDecode, TheByteAfterTheStreamIsNeverRead) {
    for (const auto& v : ReferenceVectors()) {
        SCOPED_TRACE(v.name);
        std::string stream = StreamOf(v.container);
        ASSERT_EQ(stream.size(), v.packedSize);
        uint32_t taken = 0;
        std::string exact = ExpandFromMemory(stream, v.expandedSize, v.packedSize, &taken);
        EXPECT_EQ(Sha256Hex(exact), v.sha256);
        EXPECT_EQ(taken, v.packedSize);
        for (char after : {'\0', '\xff'}) {
            std::string padded = stream + after;
            std::vector<uint8_t> in(padded.begin(), padded.end());
            std::vector<uint8_t> out(v.expandedSize);
            PtrSlot source, sink;
            source.far = in.data();
            sink.far = out.data();
            LzhExpand(&source, &sink, v.expandedSize, v.packedSize, PTR_IN_FAR | PTR_OUT_FAR);
            EXPECT_EQ(std::string(out.begin(), out.end()), exact);
            EXPECT_EQ(source.far, in.data() + v.packedSize);
        }
    }
}

// A stdio stream with a buffer of the given size; the test owns and closes it.
std::FILE* StreamWithBuffer(std::vector<char>& buffer, const std::string& contents) {
    std::FILE* f = std::tmpfile();
    if (f == nullptr) return nullptr;
    std::setvbuf(f, buffer.data(), _IOFBF, buffer.size());
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::rewind(f);
    return f;
}

std::string ReadAll(std::FILE* f) {
    std::rewind(f);
    std::string s;
    for (int c; (c = std::getc(f)) != EOF;) s += static_cast<char>(c);
    return s;
}

// Streams fed through buffers of 1, 16 and 4096 bytes decode exactly as from memory, and the
// byte-at-a-time reader takes exactly the bytes that the far-memory reader reports.
TEST_F(LzhDecode, StreamSourcesAndSinksThroughBuffersOfAnySize) {
    for (const auto& v : ReferenceVectors()) {
        std::string stream = StreamOf(v.container);
        for (size_t bufferSize : {1u, 16u, 4096u}) {
            SCOPED_TRACE(v.name + " buffer " + std::to_string(bufferSize));
            std::vector<char> inBuffer(bufferSize), outBuffer(bufferSize);
            std::FILE* in = StreamWithBuffer(inBuffer, stream + "surplus");
            std::FILE* out = StreamWithBuffer(outBuffer, "");
            ASSERT_TRUE(in != nullptr && out != nullptr);
            PtrSlot source, sink;
            source.stream = in;
            sink.stream = out;
            EXPECT_EQ(LzhExpand(&source, &sink, v.expandedSize, v.packedSize, PTR_IN_STREAM | PTR_OUT_STREAM),
                      v.expandedSize);
            EXPECT_EQ(std::ftell(in), static_cast<long>(v.packedSize));
            EXPECT_EQ(Sha256Hex(ReadAll(out)), v.sha256);
            std::fclose(in);
            std::fclose(out);
        }
    }
}

}  // namespace

// The LZH decoder against the reference streams, through every kind of source and sink.
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "lzh_support.h"
#include "machine/console.h"
#include "machine/headless.h"
#include "machine/system.h"
#include "resource/lzh.h"
#include "resource/lzh_byte_order.h"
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

// Every pairing of a far and a stream side decodes the same bytes.
TEST_F(LzhDecode, FarAndStreamSidesMix) {
    const ReferenceVector& v = ReferenceVectors()[0];
    std::string stream = StreamOf(v.container);
    for (uint16_t kinds : {uint16_t{PTR_IN_FAR | PTR_OUT_STREAM}, uint16_t{PTR_IN_STREAM | PTR_OUT_FAR}}) {
        SCOPED_TRACE(kinds);
        std::vector<char> inBuffer(512), outBuffer(512);
        std::FILE* in = StreamWithBuffer(inBuffer, stream);
        std::FILE* out = StreamWithBuffer(outBuffer, "");
        std::vector<uint8_t> inFar(stream.begin(), stream.end()), outFar(v.expandedSize);
        PtrSlot source, sink;
        source.stream = in;
        source.far = inFar.data();
        sink.stream = out;
        sink.far = outFar.data();
        EXPECT_EQ(LzhExpand(&source, &sink, v.expandedSize, v.packedSize, kinds), v.expandedSize);
        std::string result = (kinds & PTR_OUT_MASK) == PTR_OUT_FAR ? std::string(outFar.begin(), outFar.end()) : ReadAll(out);
        EXPECT_EQ(Sha256Hex(result), v.sha256);
        std::fclose(in);
        std::fclose(out);
    }
}

// A source kind without a meaning gives zero bytes and moves nothing; a sink kind without a
// meaning swallows the bytes; neither ends the process.
TEST_F(LzhDecode, KindsWithoutAMeaning) {
    const ReferenceVector& v = ReferenceVectors()[1];
    std::string stream = StreamOf(v.container);
    std::string zeros = ExpandFromMemory(std::string(v.packedSize, '\0'), 1000, v.packedSize);
    for (uint16_t sourceKind : {0x0, 0x3, 0x8, 0xF}) {
        std::vector<uint8_t> in(stream.begin(), stream.end()), out(1000);
        PtrSlot source, sink;
        source.far = in.data();
        sink.far = out.data();
        EXPECT_EQ(LzhExpand(&source, &sink, 1000, v.packedSize, PTR_OUT_FAR | sourceKind), 1000u);
        EXPECT_EQ(source.far, in.data());
        EXPECT_EQ(std::string(out.begin(), out.end()), zeros);
    }
    for (uint16_t sinkKind : {0x000, 0x300, 0x500, 0xF00}) {
        std::vector<uint8_t> in(stream.begin(), stream.end());
        PtrSlot source, sink;
        source.far = in.data();
        EXPECT_EQ(LzhExpand(&source, &sink, v.expandedSize, v.packedSize, PTR_IN_FAR | sinkKind), v.expandedSize);
        EXPECT_EQ(sink.far, nullptr);
        EXPECT_EQ(source.far, in.data() + v.packedSize);
    }
}

// A file handle as source, and the sink kinds 0x0100 and 0x0800, end the process at their
// first byte with the reject message on standard output; the screen stays as it was.
TEST_F(LzhDecode, RejectedKinds) {
    const ReferenceVector& v = ReferenceVectors()[0];
    std::string stream = StreamOf(v.container);
    for (uint16_t kinds : {uint16_t{PTR_IN_HANDLE | PTR_OUT_FAR}, uint16_t{PTR_IN_FAR | PTR_OUT_REJECT1},
                           uint16_t{PTR_IN_FAR | PTR_OUT_REJECT2}, uint16_t{PTR_IN_HANDLE | PTR_OUT_REJECT1}}) {
        SCOPED_TRACE(kinds);
        HeadlessReset();
        ConPrint("before");
        std::vector<uint8_t> in(stream.begin(), stream.end()), out(v.expandedSize);
        PtrSlot source, sink;
        source.far = in.data();
        source.handle = 3;
        sink.far = out.data();
        RunEnd end = RunHeadless([&] { return static_cast<int>(LzhExpand(&source, &sink, v.expandedSize, v.packedSize, kinds)); });
        EXPECT_EQ(end.kind, RunEnd::EXITED);
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(HeadlessStdout(), "WritePtr - unsupported ptr type\r\n");
        EXPECT_EQ(HeadlessRowText(1, 1, 6), "before");
    }
    // A handle that is never asked for a byte is never rejected.
    std::vector<uint8_t> out(10);
    PtrSlot source, sink;
    sink.far = out.data();
    EXPECT_EQ(LzhExpand(&source, &sink, 10, 0, PTR_IN_HANDLE | PTR_OUT_FAR), 10u);
    EXPECT_EQ(LzhExpand(&source, &sink, 0, 100, PTR_IN_HANDLE | PTR_OUT_REJECT1), 0u);
}

// Each decode keeps its tables to itself: decodes of different streams on several threads at
// once, through the far-memory and the byte-at-a-time readers, each give their own bytes.
TEST(LzhDecodeSideBySide, DecodesOnSeveralThreadsAtOnce) {
    const auto& vectors = ReferenceVectors();
    constexpr int THREADS = 4, ROUNDS = 3;
    std::vector<std::vector<std::string>> digests(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < ROUNDS; ++round) {
                // Each thread starts at another stream, so that different trees grow at once.
                const ReferenceVector& v = vectors[static_cast<size_t>(t + round) % vectors.size()];
                std::string stream = StreamOf(v.container);
                std::vector<uint8_t> in(stream.begin(), stream.end()), out(v.expandedSize);
                PtrSlot source, sink;
                source.far = in.data();
                sink.far = out.data();
                // Far memory in even threads; odd ones read and write byte by byte.
                std::FILE* file = nullptr;
                uint16_t kinds = PTR_IN_FAR | PTR_OUT_FAR;
                if (t % 2 == 1) {
                    file = fmemopen(in.data(), in.size(), "rb");
                    source.stream = file;
                    kinds = PTR_IN_STREAM | PTR_OUT_FAR;
                }
                LzhExpand(&source, &sink, v.expandedSize, v.packedSize, kinds);
                if (file != nullptr) std::fclose(file);
                digests[static_cast<size_t>(t)].push_back(Sha256Hex(std::string(out.begin(), out.end())));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < THREADS; ++t)
        for (int round = 0; round < ROUNDS; ++round)
            EXPECT_EQ(digests[static_cast<size_t>(t)][static_cast<size_t>(round)],
                      vectors[static_cast<size_t>(t + round) % vectors.size()].sha256)
                << "thread " << t << " round " << round;
}

// The decoder's refill and the packer's match length read eight bytes as one number, the
// first byte on top, on a CPU of either byte order.
TEST(LzhByteOrder, EightBytesReadFirstByteOnTop) {
    struct Case {
        uint8_t bytes[8];
        uint64_t value;
    } const cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8}, 0x0102030405060708u},
        {{0x80, 0, 0, 0, 0, 0, 0, 0}, 0x8000000000000000u},
        {{0, 0, 0, 0, 0, 0, 0, 0xff}, 0xffu},
        {{0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10}, 0xfedcba9876543210u},
    };
    for (const Case& c : cases) EXPECT_EQ(LzhLoadBigEndian64(c.bytes), c.value);
}

}  // namespace

// The compressed path of BLoad: headers, the memory decision, every outcome by container and
// method, and damaged or short containers.
#include <gtest/gtest.h>

#include "lzh_support.h"
#include "machine/console.h"
#include "machine/headless.h"
#include "machine/system.h"
#include "resource/lzh_pack.h"
#include "support.h"

namespace {

const char* const UNSUPPORTED = "BLoad() - Unrecognized/Supported compression";
const char* const REJECT = "WritePtr - unsupported ptr type\r\n";

struct Load {
    RunEnd end;          // how BLoad ended
    uint32_t result;     // its result, when it returned
    std::string loaded;  // the loaded bytes, when the result is not 0
};

// Loads container through BLoad on a fresh PC whose far heap holds capacity bytes, with a
// marker on the screen to tell whether the screen was touched.
Load LoadWithHeap(const std::string& container, uint32_t capacity = FAR_HEAP_DEFAULT) {
    HeadlessReset(capacity);
    ConGotoXY(3, 4);
    ConPrint("marker");
    Load load{};
    load.end = RunHeadless([&] {
        load.result = LoadThroughBLoad(container, &load.loaded);
        return 0;
    });
    return load;
}

bool MarkerShown() { return HeadlessRowText(4, 3, 8) == "marker"; }

std::string Packed(const std::string& input) {
    auto c = LzhPackContainer(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    return std::string(c.begin(), c.end());
}

// Far memory that leaves the memory test of a container exactly failing or passing.
uint32_t HeapFor(const std::string& container, uint32_t expandedSize, int64_t extra) {
    return static_cast<uint32_t>(expandedSize + 2 * container.size() + extra);
}

TEST(Compressed, ACorrectContainerLoadsItsExpandedBytes) {
    std::string text = LicenseText();
    std::string container = Packed(text);
    // Bytes after the stream are never asked for.
    for (std::string file : {container, container + std::string(100, '\xff')}) {
        Load load = LoadWithHeap(file);
        ASSERT_EQ(load.end.kind, RunEnd::RETURNED);
        EXPECT_EQ(load.result, text.size());
        EXPECT_EQ(load.loaded, text);
        EXPECT_EQ(FarCoreLeft(), FAR_HEAP_DEFAULT - text.size());
    }
}

TEST(Compressed, NothingToAllocateLoadsNothing) {
    for (std::string file : {std::string("CMP1"), MakeCmp1(2, 0, 4, "abcd"), std::string("CMP1\x02\x00", 6),
                             std::string("COMP"), std::string("COMP\0\0\0\0", 8)}) {
        Load load = LoadWithHeap(file);
        ASSERT_EQ(load.end.kind, RunEnd::RETURNED);
        EXPECT_EQ(load.result, 0u);
        EXPECT_EQ(FarCoreLeft(), FAR_HEAP_DEFAULT);
    }
    // Nor when the output block cannot be had.
    Load load = LoadWithHeap(Packed("hello"), 4);
    ASSERT_EQ(load.end.kind, RunEnd::RETURNED);
    EXPECT_EQ(load.result, 0u);
}

// The outcome by container, method and memory test. The heap is set so that the memory test
// fails by one byte or passes exactly, or so that the temporary copy cannot be had at all.
TEST(Compressed, OutcomeByContainerMethodAndMemory) {
    const std::string stream = StreamOf(Packed("Some text to load."));
    const std::string comp = std::string("COMP\x12\0\0\0", 8) + stream;
    struct Case {
        const char* what;
        std::string file;
        int64_t extra;        // far memory beyond expandedSize + 2 x file length
        const char* message;  // what standard output shows at the end; null: it loads
        bool screenCleared;
    } cases[] = {
        {"CMP1 method 2, memory enough", MakeCmp1(2, 18, static_cast<uint32_t>(stream.size()), stream), 0, nullptr, false},
        {"CMP1 method 2, memory short", MakeCmp1(2, 18, static_cast<uint32_t>(stream.size()), stream), -1, REJECT, false},
        {"COMP, memory enough", comp, 0, UNSUPPORTED, true},
        {"COMP, memory short", comp, -1, UNSUPPORTED, true},
        {"CMP1 method 0, memory short", MakeCmp1(0, 18, 4, stream), -1, UNSUPPORTED, true},
        // Method 0 takes the memory path whatever the memory: without room for the copy it
        // ends there.
        {"CMP1 method 0, no room for the copy", MakeCmp1(0, 18, 4, stream), -static_cast<int64_t>(stream.size() + 15),
         "Can't get memory!", true},
        {"CMP1 method 1, memory enough", MakeCmp1(1, 18, 4, stream), 0, UNSUPPORTED, true},
        {"CMP1 method 3, no room for a copy", MakeCmp1(3, 18, 4, stream), -static_cast<int64_t>(stream.size() + 15),
         UNSUPPORTED, true},
        {"CMP1 method 0xFFFF, memory enough", MakeCmp1(0xFFFF, 18, 4, stream), 0, UNSUPPORTED, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Load load = LoadWithHeap(c.file, HeapFor(c.file, 18, c.extra));
        if (c.message == nullptr) {
            ASSERT_EQ(load.end.kind, RunEnd::RETURNED);
            EXPECT_EQ(load.loaded, "Some text to load.");
        } else {
            ASSERT_EQ(load.end.kind, RunEnd::EXITED);
            EXPECT_EQ(load.end.code, 0);
            EXPECT_EQ(HeadlessStdout(), c.message);
        }
        EXPECT_EQ(MarkerShown(), !c.screenCleared);
    }
}

// The memory test weighs the whole container file, header and surplus bytes included, not
// packedSize.
TEST(Compressed, MemoryTestUsesTheWholeFile) {
    std::string file = Packed("abcabcabcabc") + std::string(1000, 'x');
    Load pass = LoadWithHeap(file, HeapFor(file, 12, 0));
    ASSERT_EQ(pass.end.kind, RunEnd::RETURNED);
    EXPECT_EQ(pass.loaded, "abcabcabcabc");
    Load fail = LoadWithHeap(file, HeapFor(file, 12, -1));
    ASSERT_EQ(fail.end.kind, RunEnd::EXITED);
    EXPECT_EQ(HeadlessStdout(), REJECT);
}

// With packedSize 0 no byte is asked for, so even the file path (memory short) decodes: the
// output is what the tree gives for zero bits. The first symbol of an all-zero path in the
// starting tree is leaf 56, the byte '8'.
TEST(Compressed, NoPackedBytesDecodesFromZeroBitsOnEitherPath) {
    std::string file = MakeCmp1(2, 40, 0, "ignored");
    Load memory = LoadWithHeap(file);
    Load direct = LoadWithHeap(file, HeapFor(file, 40, -1));
    ASSERT_EQ(memory.end.kind, RunEnd::RETURNED);
    ASSERT_EQ(direct.end.kind, RunEnd::RETURNED);
    EXPECT_EQ(memory.result, 40u);
    EXPECT_EQ(memory.loaded[0], '8');
    EXPECT_EQ(direct.loaded, memory.loaded);
    EXPECT_EQ(ExpandFromMemory("", 40, 0), memory.loaded);
}

TEST(Compressed, SizeLimits) {
    // 65535 expanded bytes fit the output block.
    std::string big(65535, '\0');
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>("shell "[i % 6] + (i / 4096));
    Load fits = LoadWithHeap(Packed(big));
    ASSERT_EQ(fits.end.kind, RunEnd::RETURNED);
    EXPECT_EQ(fits.loaded, big);
    // One more is refused before anything is allocated, for either container.
    for (std::string file : {MakeCmp1(2, 65536, 0, ""), std::string("COMPANY ", 8)}) {
        Load over = LoadWithHeap(file);
        ASSERT_EQ(over.end.kind, RunEnd::EXITED);
        EXPECT_EQ(HeadlessStdout(), "BLoad() - NAME.SHL expands to more than 64K!");
        EXPECT_EQ(FarCoreLeft(), FAR_HEAP_DEFAULT);
    }
    // A container over 65535 bytes cannot be read whole for the memory path.
    Load longFile = LoadWithHeap(Packed("abc") + std::string(70000, 'x'));
    ASSERT_EQ(longFile.end.kind, RunEnd::EXITED);
    EXPECT_EQ(HeadlessStdout(), "CA_FarRead doesn't support 64K reads yet!");
}

// A damaged stream whose copy runs past expandedSize: the copy is cut at the end of the
// block, which is exactly expandedSize bytes (the sanitizer build would catch a byte more).
TEST(Compressed, ACopyPastTheEndIsCut) {
    auto stream = LzhEncodeItems({{0, 'a'}, {30, 0}, {0, 'b'}});
    std::string s(stream.begin(), stream.end());
    Load load = LoadWithHeap(MakeCmp1(2, 5, static_cast<uint32_t>(s.size()), s));
    ASSERT_EQ(load.end.kind, RunEnd::RETURNED);
    EXPECT_EQ(load.loaded, "aaaaa");
    EXPECT_EQ(FarCoreLeft(), FAR_HEAP_DEFAULT - 5);
    // The first copy may read the initial spaces: 30 bytes at offset 29.
    auto spaces = LzhEncodeItems({{30, 29}});
    EXPECT_EQ(ExpandFromMemory(std::string(spaces.begin(), spaces.end()), 30, static_cast<uint32_t>(spaces.size())),
              std::string(30, ' '));
}

// A damaged stream that reads window positions 4066-4095 before writing them gets spaces,
// whatever the decode before left behind.
TEST(Compressed, UnwrittenWindowBytesAreSpacesWhateverCameBefore) {
    auto early = LzhEncodeItems({{30, 4095}});
    std::string stream(early.begin(), early.end());
    for (const auto& v : ReferenceVectors()) {
        ExpandFromMemory(StreamOf(v.container), v.expandedSize, v.packedSize);
        EXPECT_EQ(ExpandFromMemory(stream, 30, static_cast<uint32_t>(stream.size())), std::string(30, ' '));
        Load load = LoadWithHeap(MakeCmp1(2, 30, static_cast<uint32_t>(stream.size()), stream));
        EXPECT_EQ(load.loaded, std::string(30, ' '));
    }
}

// A container cut short, or one whose packedSize claims more than the file holds: the bytes
// that are there are decoded, zero bits stand in for the rest, and nothing past the
// temporary copy is read.
TEST(Compressed, ContainersCutShort) {
    const ReferenceVector& v = ReferenceVectors()[0];
    std::string stream = StreamOf(v.container);
    for (size_t keep : {size_t{0}, size_t{1}, size_t{2}, size_t{100}, size_t{4000}}) {
        SCOPED_TRACE(keep);
        Load load = LoadWithHeap(v.container.substr(0, 14 + keep));
        ASSERT_EQ(load.end.kind, RunEnd::RETURNED);
        ASSERT_EQ(load.result, v.expandedSize);
        std::string expected = ExpandFromMemory(stream.substr(0, keep), v.expandedSize, static_cast<uint32_t>(keep));
        EXPECT_EQ(load.loaded, expected);
        if (keep == 4000) {
            EXPECT_EQ(load.loaded.substr(0, 8000), LicenseText().substr(0, 8000));
        }
    }
    // A header cut short: the fields it lacks are 0 (method 2, expandedSize 5, packedSize 0).
    Load header = LoadWithHeap(std::string("CMP1\x02\x00\x05\x00", 8));
    ASSERT_EQ(header.end.kind, RunEnd::RETURNED);
    EXPECT_EQ(header.loaded, ExpandFromMemory("", 5, 0));
}

}  // namespace

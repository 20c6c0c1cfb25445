// Raw resource loading.
#include <gtest/gtest.h>

#include <cstring>

#include "machine/headless.h"
#include "machine/system.h"
#include "resource/bload.h"
#include "resource/file_read.h"
#include "support.h"

namespace {

// The PC is reset before each test, and MemoryDir empties the headless directory both before the
// test and after it.
class Bload : public ::testing::Test {
protected:
    void SetUp() override { HeadlessReset(); }
    MemoryDir dir;
};

// Each byte is i*7+3 modulo 256, so the pattern repeats only every 256 bytes and a shifted or
// missing byte fails the memcmp.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + 3);
    return s;
}

TEST_F(Bload, RawFilesLoadWholeWithTheirExactLength) {
    // The sizes cover tiny files, the 4007-byte background and the two largest sizes below 64K;
    // every load must take exactly n bytes of far memory.
    for (size_t n : {1u, 2u, 3u, 4u, 5u, 4007u, 65534u, 65535u}) {
        SCOPED_TRACE(n);
        // Resetting on each pass returns the last block, so FarCoreLeft is counted from the full
        // default heap.
        HeadlessReset();
        std::string bytes = Pattern(n);
        HeadlessPutFile("FILE.SHL", bytes);
        uint8_t* slot = nullptr;
        ASSERT_EQ(BLoad("FILE.SHL", &slot), n);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(std::memcmp(slot, bytes.data(), n), 0);
        EXPECT_EQ(FarCoreLeft(), FAR_HEAP_DEFAULT - n);
    }
}

TEST_F(Bload, MagicInAnotherCaseIsRaw) {
    // Wrong case and shortened magic words load as raw data at their full length.
    for (std::string magic : {"comp", "Cmp1", "CMP", "COM"}) {
        HeadlessReset();
        std::string bytes = magic + "\x02\x00payload";
        HeadlessPutFile("X.SHL", bytes);
        uint8_t* slot = nullptr;
        ASSERT_EQ(BLoad("X.SHL", &slot), bytes.size()) << magic;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(slot), bytes.size()), bytes);
    }
}

// A missing file returns 0 and allocates nothing, so the slot keeps the pointer it had.
TEST_F(Bload, MissingFileLeavesTheSlotAlone) {
    uint8_t marker = 0;
    uint8_t* slot = &marker;
    EXPECT_EQ(BLoad("NONE.SHL", &slot), 0u);
    EXPECT_EQ(slot, &marker);
    EXPECT_EQ(FarCoreLeft(), FAR_HEAP_DEFAULT);
}

// A non-null slot is read into directly: no far block is taken and the pointer is not changed.
TEST_F(Bload, ASlotThatHoldsABlockIsReadInto) {
    HeadlessPutFile("X.SHL", "hello");
    uint8_t buffer[8] = {};
    uint8_t* slot = buffer;
    EXPECT_EQ(BLoad("X.SHL", &slot), 5u);
    EXPECT_EQ(slot, buffer);
    EXPECT_EQ(std::memcmp(buffer, "hello", 5), 0);
    EXPECT_EQ(FarCoreLeft(), FAR_HEAP_DEFAULT);
}

struct FatalCase {
    const char* what;
    size_t length;
    uint32_t heap;
    const char* message;
};

// Every case ends through the exit path with code 0. With the default heap, 65536 bytes hits the
// read limit, but with a 1000-byte heap it fails to get memory. An empty file and a heap one byte
// short both fail to get memory.
TEST_F(Bload, FatalCases) {
    for (const auto& c : {FatalCase{"64K", 65536, FAR_HEAP_DEFAULT, "CA_FarRead doesn't support 64K reads yet!"},
                          FatalCase{"64K without memory", 65536, 1000, "Can't get memory!"},
                          FatalCase{"empty", 0, FAR_HEAP_DEFAULT, "Can't get memory!"},
                          FatalCase{"no memory", 100, 99, "Can't get memory!"}}) {
        SCOPED_TRACE(c.what);
        HeadlessReset(c.heap);
        HeadlessPutFile("X.SHL", Pattern(c.length));
        uint8_t* slot = nullptr;
        RunEnd end = RunHeadless([&] { return static_cast<int>(BLoad("X.SHL", &slot)); });
        EXPECT_EQ(end.kind, RunEnd::EXITED);
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(HeadlessStdout(), c.message);
    }
}

TEST_F(Bload, SizeByName) {
    HeadlessPutFile("X.SHL", Pattern(1234));
    EXPECT_EQ(FileSizeByName("X.SHL"), 1234u);
    // The lookup ignores case, and a missing file reports size 0.
    EXPECT_EQ(FileSizeByName("x.shl"), 1234u);
    EXPECT_EQ(FileSizeByName("Y.SHL"), 0u);
}

}  // namespace

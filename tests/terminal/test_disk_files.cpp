// The terminal binding's files: the DOS file services on the current directory of the disk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "machine/pc.h"
#include "machine/system.h"
#include "temp_dir.h"

namespace {

void Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// The whole file through the DOS services, or "<none>" when it does not open.
std::string ReadThrough(const char* name) {
    int handle = FileOpenRead(name);
    if (handle < 0) return "<none>";
    std::string bytes(FileLength(handle), '\0');
    int32_t got = FileRead(handle, bytes.data(), static_cast<uint32_t>(bytes.size()));
    FileClose(handle);
    return got < 0 ? "<error>" : bytes.substr(0, static_cast<size_t>(got));
}

TEST(DiskFiles, NamesMatchWithoutRegardToCase) {
    TempDir dir;
    Write("menu.shl", "lower");
    Write("Both.shl", "one");
    Write("BOTH.SHL", "two");
    Write("twin.shl", "a");
    Write("TWIN.shl", "b");
    struct Case {
        const char* asked;
        const char* resolved;  ///< "" when the name stands for no file
        const char* contents;
    };
    for (const Case& c : {Case{"MENU.SHL", "menu.shl", "lower"}, Case{"BOTH.SHL", "BOTH.SHL", "two"},
                          Case{"both.shl", "", "<none>"}, Case{"Twin.SHL", "", "<none>"},
                          Case{"absent", "", "<none>"}}) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(PcResolveName(c.asked), c.resolved);
        EXPECT_EQ(ReadThrough(c.asked), c.contents);
    }
}

TEST(DiskFiles, OnlyPlainFilesOpen) {
    TempDir dir;
    ASSERT_EQ(mkdir("DIR.SHL", 0755), 0);
    ASSERT_EQ(mkfifo("FIFO.SHL", 0600), 0);  // no writer: opening it must not wait for one
    Write("target", "through a link");
    ASSERT_EQ(symlink("target", "LINK.SHL"), 0);
    EXPECT_EQ(FileOpenRead("DIR.SHL"), -1);
    EXPECT_EQ(FileOpenRead("FIFO.SHL"), -1);
    EXPECT_EQ(ReadThrough("LINK.SHL"), "through a link");
}

TEST(DiskFiles, ReadsAtMost65535BytesAtOnce) {
    TempDir dir;
    std::string bytes(70000, 'x');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    Write("BIG.SHL", bytes);
    int handle = FileOpenRead("BIG.SHL");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(FileLength(handle), 70000u);
    std::string got(70000, '\0');
    ASSERT_EQ(FileRead(handle, got.data(), 70000), 65535);
    ASSERT_EQ(FileRead(handle, got.data() + 65535, 70000), 70000 - 65535);
    EXPECT_EQ(FileRead(handle, got.data(), 10), 0);  // at the end
    EXPECT_EQ(got, bytes);
    FileClose(handle);
}

TEST(DiskFiles, ClosedAndUnknownHandlesReadNothing) {
    TempDir dir;
    Write("A.SHL", "abc");
    int handle = FileOpenRead("A.SHL");
    ASSERT_GE(handle, 0);
    FileClose(handle);
    char buffer[4];
    for (int h : {handle, -1, 12345}) {
        SCOPED_TRACE(h);
        PcReset(FAR_HEAP_DEFAULT);  // no file error yet; the disk's files and handles stay
        EXPECT_EQ(FileRead(h, buffer, sizeof buffer), -1);
        EXPECT_EQ(lastFileErrno, EBADF);
        EXPECT_EQ(FileLength(h), 0u);
        FileClose(h);  // harmless
    }
    // A closed handle is free for the next file.
    EXPECT_EQ(FileOpenRead("A.SHL"), handle);
}

}  // namespace

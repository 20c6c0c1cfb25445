// shltool's output writes with a disk that fails on purpose: each call that changes the disk
// failing in turn leaves the old output (or, written in place, its old bytes) and no file of
// the tool's own; a failure nobody would see otherwise (a rename, a directory sync) is reported.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../tools/shltool/output_file.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

/// Which call fails: the nth of its kind (from 1; 0 for every one), with error.
struct Fault {
    std::string call;
    int nth;
    int error;
};

Fault fault;
std::map<std::string, int> calls;  ///< how many calls of each kind so far
std::vector<std::string> journal;  ///< every call in order ("open", "open-directory", "sync", ...)

bool Fails(const std::string& call) {
    journal.push_back(call);
    const int n = ++calls[call];
    if (fault.call != call || (fault.nth != 0 && fault.nth != n)) return false;
    errno = fault.error;
    return true;
}

int Open(const char* path, int flags, mode_t mode) {
    return Fails((flags & O_DIRECTORY) != 0 ? "open-directory" : "open") ? -1 : ::open(path, flags, mode);
}
ssize_t Write(int fd, const void* bytes, size_t count) { return Fails("write") ? -1 : ::write(fd, bytes, count); }
ssize_t Pwrite(int fd, const void* bytes, size_t count, off_t at) {
    return Fails("pwrite") ? -1 : ::pwrite(fd, bytes, count, at);
}
int Truncate(int fd, off_t length) { return Fails("truncate") ? -1 : ::ftruncate(fd, length); }
int Sync(int fd) { return Fails("sync") ? -1 : ::fsync(fd); }
int Close(int fd) {
    const bool fails = Fails("close");
    ::close(fd);  // a failed close frees the descriptor all the same
    if (!fails) return 0;
    errno = fault.error;
    return -1;
}
int Rename(const char* from, const char* to) { return Fails("rename") ? -1 : ::rename(from, to); }
int Unlink(const char* path) { return Fails("unlink") ? -1 : ::unlink(path); }

const DiskCalls FAULTY_DISK = {Open, Write, Pwrite, Truncate, Sync, Close, Rename, Unlink};

/// Every entry of the current directory, sorted.
std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class OutputWrites : public ::testing::Test {
protected:
    void SetUp() override {
        fault = Fault{};
        calls.clear();
        journal.clear();
        WriteFile("OUT.BIN", OLD);
    }
    /// Writes NEW to OUT.BIN with the given call failing.
    OutputResult WriteFailing(const Fault& f) {
        fault = f;
        return WriteOutput(FAULTY_DISK, "OUT.BIN", NEW);
    }
    TempDir dir;
    const std::string OLD = std::string(3000, 'o');
    const std::string NEW = std::string(8000, 'n');
};

size_t At(const std::string& call, int nth = 1) {
    for (size_t i = 0; i < journal.size(); ++i)
        if (journal[i] == call && --nth == 0) return i;
    return std::string::npos;
}

// The new bytes are on the disk before the rename makes them the output, and the rename is on
// the disk (its directory synced) before the write counts as done.
TEST_F(OutputWrites, AReplacementIsSyncedThenRenamedThenItsDirectorySynced) {
    OutputResult result = WriteOutput(FAULTY_DISK, "OUT.BIN", NEW);
    ASSERT_TRUE(result.written) << result.error;
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(ReadFile("OUT.BIN"), NEW);
    EXPECT_EQ(Entries(), std::vector<std::string>{"OUT.BIN"});
    ASSERT_NE(At("rename"), std::string::npos);
    EXPECT_LT(At("sync"), At("rename"));
    EXPECT_LT(At("rename"), At("open-directory"));
    EXPECT_LT(At("open-directory"), At("sync", 2));
}

TEST_F(OutputWrites, EachFailingCallLeavesTheOldOutputAndNothingElse) {
    const Fault faults[] = {
        {"open", 1, ENOSPC},  // the new file cannot be made
        {"write", 1, ENOSPC},
        {"write", 1, EDQUOT},
        {"sync", 1, EIO},
        {"close", 1, EIO},
        {"rename", 1, EXDEV},
        {"rename", 1, EBUSY},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.call + " " + std::strerror(f.error));
        SetUp();
        OutputResult result = WriteFailing(f);
        EXPECT_FALSE(result.written);
        EXPECT_EQ(result.error, std::string("cannot write OUT.BIN: ") + std::strerror(f.error));
        EXPECT_EQ(ReadFile("OUT.BIN"), OLD);
        EXPECT_EQ(Entries(), std::vector<std::string>{"OUT.BIN"});
        EXPECT_EQ(At("open-directory"), std::string::npos) << "nothing to sync after a failure";
    }
}

// After the rename the new bytes are the output's, but until the directory is on the disk a
// power cut can still take them away: that is said, not passed over.
TEST_F(OutputWrites, ADirectoryThatCannotBeSyncedIsReported) {
    for (const Fault& f : {Fault{"open-directory", 1, EACCES}, Fault{"sync", 2, EIO}}) {
        SCOPED_TRACE(f.call);
        SetUp();
        OutputResult result = WriteFailing(f);
        EXPECT_FALSE(result.written);
        EXPECT_EQ(result.error, std::string("cannot sync the directory of OUT.BIN, so its new bytes may not outlast a "
                                            "power cut: ") +
                                    std::strerror(f.error));
        EXPECT_EQ(ReadFile("OUT.BIN"), NEW);
        EXPECT_EQ(Entries(), std::vector<std::string>{"OUT.BIN"});
    }
    // A file system that cannot sync directories at all keeps the rename as well as it can.
    SetUp();
    EXPECT_TRUE(WriteFailing(Fault{"sync", 2, EINVAL}).written);
}

// A file with another name (a hard link) is written in place, so that both names keep showing
// one file; a failure puts its old bytes back.
TEST_F(OutputWrites, InPlaceAFailurePutsTheOldBytesBack) {
    const Fault faults[] = {
        {"pwrite", 1, ENOSPC},
        {"truncate", 1, EIO},
        {"sync", 1, EIO},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.call);
        SetUp();
        ASSERT_EQ(link("OUT.BIN", "OTHER.BIN"), 0);
        OutputResult result = WriteFailing(f);
        EXPECT_FALSE(result.written);
        EXPECT_EQ(result.error, std::string("cannot write OUT.BIN: ") + std::strerror(f.error) +
                                    " (it holds its old bytes again)");
        EXPECT_EQ(ReadFile("OUT.BIN"), OLD);
        EXPECT_EQ(ReadFile("OTHER.BIN"), OLD);
        EXPECT_EQ(Entries(), (std::vector<std::string>{"OTHER.BIN", "OUT.BIN"}));
        EXPECT_EQ(At("rename"), std::string::npos);
        ASSERT_EQ(unlink("OTHER.BIN"), 0);
    }
    // When even the old bytes cannot go back, the message says the file may be damaged.
    SetUp();
    ASSERT_EQ(link("OUT.BIN", "OTHER.BIN"), 0);
    OutputResult result = WriteFailing(Fault{"pwrite", 0, EIO});
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error, std::string("cannot write OUT.BIN: ") + std::strerror(EIO) + " (it may now be damaged)");
}

TEST_F(OutputWrites, InPlaceTheWholeFileIsReplacedAndSynced) {
    ASSERT_EQ(link("OUT.BIN", "OTHER.BIN"), 0);
    WriteFile("LONG.BIN", std::string(9000, 'l'));
    ASSERT_EQ(link("LONG.BIN", "LONG2.BIN"), 0);
    for (const char* name : {"OUT.BIN", "LONG.BIN"}) {
        SCOPED_TRACE(name);
        journal.clear();
        OutputResult result = WriteOutput(FAULTY_DISK, name, NEW);
        ASSERT_TRUE(result.written) << result.error;
        EXPECT_EQ(result.note, "");
        EXPECT_EQ(ReadFile(name), NEW);  // a longer old file is cut to the new length
        EXPECT_NE(At("sync"), std::string::npos);
        EXPECT_EQ(At("rename"), std::string::npos);
    }
    EXPECT_EQ(ReadFile("OTHER.BIN"), NEW);
    EXPECT_EQ(ReadFile("LONG2.BIN"), NEW);
}

// A directory that takes no new file (the user may write the output but not its directory):
// the output is written in place, and a note says what that costs.
TEST_F(OutputWrites, ADirectoryThatTakesNoNewFileFallsBackToWritingInPlace) {
    for (int error : {EACCES, EPERM}) {
        SCOPED_TRACE(std::strerror(error));
        SetUp();
        OutputResult result = WriteFailing(Fault{"open", 1, error});
        ASSERT_TRUE(result.written) << result.error;
        EXPECT_EQ(result.note, "OUT.BIN was written in place, as its directory takes no new file: a power cut while "
                               "writing could have damaged it");
        EXPECT_EQ(ReadFile("OUT.BIN"), NEW);
        EXPECT_EQ(Entries(), std::vector<std::string>{"OUT.BIN"});
        EXPECT_LT(At("pwrite"), At("sync"));
    }
    // Nor can a new output be made there.
    SetUp();
    fault = Fault{"open", 1, EACCES};
    OutputResult result = WriteOutput(FAULTY_DISK, "NEW.BIN", NEW);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error, std::string("cannot write NEW.BIN: ") + std::strerror(EACCES));
    EXPECT_EQ(Entries(), std::vector<std::string>{"OUT.BIN"});
}

// A device takes the bytes as they come: its failure is reported, and it is never removed.
TEST_F(OutputWrites, ADeviceThatFailsIsReportedAndKept) {
    OutputResult result = WriteOutput(FAULTY_DISK, "/dev/full", NEW);
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.error, std::string("cannot write /dev/full: ") + std::strerror(ENOSPC));
    EXPECT_EQ(At("unlink"), std::string::npos);
    EXPECT_EQ(At("rename"), std::string::npos);
}

}  // namespace

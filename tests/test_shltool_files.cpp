// shltool's files: inputs read as the shell reads resource files (never waiting on a FIFO or
// reading a device without end), outputs replaced whole or not at all, and nothing removed that
// the tool did not make.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "shltool_run.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

class ShltoolFiles : public ::testing::Test {
protected:
    TempDir dir;
};

/// Every entry of the current directory, sorted.
std::vector<std::string> Entries() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string CantLoad(const std::string& path, const std::string& why, const std::string& base) {
    return "shltool: " + path + ": " + why + ": the shell stops with \"SHELL ERROR : Can't load file " + base +
           ".\"\n";
}

struct Refused {
    const char* what;
    std::string path;  ///< the input, made by the test
    std::string why;
    std::string base;  ///< the name the shell would load it by
};

TEST_F(ShltoolFiles, InputsTheShellCannotOpenAreRefusedWithItsMessage) {
    ASSERT_EQ(mkdir("DIR.SHL", 0755), 0);
    ASSERT_EQ(mkfifo("FIFO.SHL", 0644), 0);  // no writer: reading it would wait for ever
    const Refused cases[] = {
        {"directory", "DIR.SHL", "a directory", "DIR.SHL"},
        {"fifo", "FIFO.SHL", "a FIFO", "FIFO.SHL"},
        {"device without end", "/dev/zero", "a device", "zero"},
        {"missing", "NONE.SHL", "missing", "NONE.SHL"},
    };
    for (const auto& c : cases) {
        for (const std::string& command : {"info " + c.path, "unpack " + c.path + " OUT.BIN", "render " + c.path + " --ansi"}) {
            SCOPED_TRACE(command);
            ToolRun run = Shltool(command);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, CantLoad(c.path, c.why, c.base));
            EXPECT_EQ(run.out, "");
            EXPECT_FALSE(fs::exists("OUT.BIN"));
        }
    }
}

TEST_F(ShltoolFiles, AFileItMayNotReadIsRefused) {
    WriteFile("LOCKED.SHL", "Quick^EP\r\n");
    ASSERT_EQ(chmod("LOCKED.SHL", 0), 0);
    for (const std::string command : {"info LOCKED.SHL", "unpack LOCKED.SHL OUT.BIN", "render LOCKED.SHL --ansi"}) {
        SCOPED_TRACE(command);
        ToolRun run = ShltoolAsAnotherUser(command);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, CantLoad("LOCKED.SHL", "Permission denied", "LOCKED.SHL"));
    }
}

// The shell takes a file's size from the system; a /proc file reports 0 whatever it holds.
TEST_F(ShltoolFiles, AFileOfReportedSizeZeroLoadsAsTheShellLoadsIt) {
    const std::string proc = "/proc/self/stat";
    ToolRun info = Shltool("info " + proc);
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.out, proc + ": raw, 0 bytes\n  problem: empty: the shell stops with \"Can't get memory!\"\n");
    for (const std::string& command : {"unpack " + proc + " OUT.BIN", "render " + proc + " --ansi"}) {
        SCOPED_TRACE(command);
        ToolRun run = Shltool(command);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "shltool: " + proc + ": the shell stops loading it with \"Can't get memory!\"\n");
    }
}

TEST_F(ShltoolFiles, PackReadsADeviceOnlyAsFarAsItCanUse) {
    ToolRun run = Shltool("pack /dev/zero OUT.BIN");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "shltool: /dev/zero gives more than 65,535 bytes\n");
    EXPECT_FALSE(fs::exists("OUT.BIN"));
}

const std::string OLD(8000, 'o');

// A write that fails (here a file-size limit, as on a full disk) leaves the old file whole,
// and no half-written file beside it.
TEST_F(ShltoolFiles, AFailedWriteLeavesTheOldOutput) {
    WriteFile("IN.SHL", std::string(8000, 'n'));
    WriteFile("OUT.BIN", OLD);
    const std::vector<std::string> before = Entries();
    ToolRun run = Shltool("unpack IN.SHL OUT.BIN", "trap '' XFSZ; ulimit -f 1;");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "shltool: cannot write OUT.BIN: File too large\n");
    EXPECT_EQ(ReadFile("OUT.BIN"), OLD);
    EXPECT_EQ(Entries(), before);
}

// A device named as output is written directly and never removed: a full-disk device made by
// the test (CI runs as root; elsewhere the test cannot make one and says so).
TEST_F(ShltoolFiles, ADeviceOutputIsWrittenAndNeverRemoved) {
    if (mknod("full", S_IFCHR | 0666, makedev(1, 7)) != 0)
        FAIL() << "cannot make a device node here (root needed): " << std::strerror(errno);
    WriteFile("IN.SHL", "data");
    ToolRun run = Shltool("unpack IN.SHL full");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "shltool: cannot write full: No space left on device\n");
    struct stat st;
    ASSERT_EQ(lstat("full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST_F(ShltoolFiles, AFifoOutputIsWrittenDirectly) {
    ASSERT_EQ(mkfifo("OUT.FIFO", 0644), 0);
    WriteFile("IN.SHL", "through the pipe");
    ToolRun run = Shltool("unpack IN.SHL OUT.FIFO", "cat OUT.FIFO > got &");
    EXPECT_EQ(run.status, 0) << run.err;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (ReadFile("got") != "through the pipe" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadFile("got"), "through the pipe");
    EXPECT_TRUE(fs::is_fifo("OUT.FIFO"));
}

TEST_F(ShltoolFiles, AReplacedFileKeepsItsPermissionsAndLinks) {
    WriteFile("IN.SHL", "new");
    WriteFile("OUT.BIN", OLD);
    ASSERT_EQ(chmod("OUT.BIN", 0640), 0);
    ASSERT_EQ(Shltool("unpack IN.SHL OUT.BIN").status, 0);
    EXPECT_EQ(ReadFile("OUT.BIN"), "new");
    EXPECT_EQ(fs::status("OUT.BIN").permissions(), fs::perms(0640));

    // Through a symbolic link: the file it names is replaced, the link stays.
    fs::create_symlink("OUT.BIN", "LINK");
    WriteFile("IN.SHL", "newer");
    ASSERT_EQ(Shltool("unpack IN.SHL LINK").status, 0);
    EXPECT_TRUE(fs::is_symlink("LINK"));
    EXPECT_EQ(ReadFile("OUT.BIN"), "newer");

    // A new file gets the permissions the user's umask leaves.
    ASSERT_EQ(Shltool("unpack IN.SHL NEW.BIN", "umask 027;").status, 0);
    EXPECT_EQ(fs::status("NEW.BIN").permissions(), fs::perms(0640));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"IN.SHL", "LINK", "NEW.BIN", "OUT.BIN"}));
}

// Outputs that are not plain files of a writable directory, each written where the user
// means it to go, or refused.
TEST_F(ShltoolFiles, OutputsThroughLinksAndInOddPlaces) {
    WriteFile("IN.SHL", "new bytes");
    ASSERT_EQ(mkdir("made", 0755), 0);

    // A link to a file not made yet: the file is made where the link leads, as ">" would.
    fs::create_symlink("made/later.bin", "DANGLING");
    ToolRun run = Shltool("unpack IN.SHL DANGLING");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink("DANGLING"));
    EXPECT_EQ(ReadFile("made/later.bin"), "new bytes");

    // A chain of links, the last one dangling, relative to the directory of each link.
    fs::create_symlink("../made/end.bin", "made/middle");
    fs::create_symlink("made/middle", "FIRST");
    run = Shltool("unpack IN.SHL FIRST");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink("FIRST"));
    EXPECT_TRUE(fs::is_symlink("made/middle"));
    EXPECT_EQ(ReadFile("made/end.bin"), "new bytes");

    // A loop of links leads nowhere: refused, and the links stay.
    fs::create_symlink("LOOP2", "LOOP1");
    fs::create_symlink("LOOP1", "LOOP2");
    const std::vector<std::string> before = Entries();
    run = Shltool("unpack IN.SHL LOOP1");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("shltool: cannot write LOOP1: ") + std::strerror(ELOOP) + "\n");
    EXPECT_TRUE(fs::is_symlink("LOOP1"));
    EXPECT_TRUE(fs::is_symlink("LOOP2"));
    EXPECT_EQ(Entries(), before);

    // A file with two names: both show the new bytes, one file still.
    WriteFile("OUT.BIN", OLD);
    ASSERT_EQ(link("OUT.BIN", "SAME.BIN"), 0);
    run = Shltool("unpack IN.SHL OUT.BIN");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile("SAME.BIN"), "new bytes");
    EXPECT_TRUE(fs::equivalent("OUT.BIN", "SAME.BIN"));

    // A name of 250 characters, new and replaced: the tool's own file beside it has a short name.
    const std::string longName(250, 'x');
    for (int time = 0; time < 2; ++time) {
        run = Shltool("unpack IN.SHL " + longName);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadFile(longName), "new bytes");
    }
}

// A file the user may write in a directory they may not: written in place, with a note.
TEST_F(ShltoolFiles, AnOutputInADirectoryThatTakesNoNewFileIsWrittenInPlace) {
    WriteFile("IN.SHL", "new bytes");
    WriteFile("OUT.BIN", OLD);
    ASSERT_EQ(chmod("OUT.BIN", 0666), 0);
    ToolRun run = ShltoolAsAnotherUser("unpack IN.SHL OUT.BIN");  // the directory is the test's, 0755
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "shltool: note: OUT.BIN was written in place, as its directory takes no new file: a power cut "
                       "while writing could have damaged it\n");
    EXPECT_EQ(ReadFile("OUT.BIN"), "new bytes");
    // A new file cannot be made there at all.
    run = ShltoolAsAnotherUser("unpack IN.SHL NEW.BIN");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("shltool: cannot write NEW.BIN: ") + std::strerror(EACCES) + "\n");
}

}  // namespace

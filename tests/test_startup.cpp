// Start-up: the command line, the title screen, the order of loading and the fatal messages.
#include <gtest/gtest.h>

#include "machine/console.h"
#include "machine/headless.h"
#include "present/background.h"
#include "present/text_presenter.h"
#include "shell/shell_data.h"
#include "support.h"

namespace {

// Shared head of both the /VER and /? outputs; every line ends in CR LF, as the shell writes them.
const char* const BANNER =
    "Tamarind Text Shell Program\r\n"
    "Written by the textshell developers.\r\n"
    "Copyright (c) Tamarind Publishing. All rights reserved.\r\n"
    "\r\n";

// One command line and what it should print; with an empty `output`, the shell is expected to
// start and then exit at once on the missing background file.
struct ArgCase {
    const char* what;
    std::vector<std::string> args;
    std::string output;  ///< empty: the shell runs
};

class CommandLineSwitches : public ::testing::TestWithParam<ArgCase> {
protected:
    // Clears the headless machine, so captured stdout holds only this case's run.
    void SetUp() override { HeadlessReset(); }
};

const std::string VERSION = std::string(BANNER) + "Version 1.16 [QA 0]\r\n";
const std::string HELP = std::string(BANNER) +
                         "/VER - for version number\r\n"
                         "/?   - this help\r\n"
                         "START arg1..argn - passes parameters to game\r\n";

// A switch prints and returns, while a real start exits; both end with code 0. Only the first
// argument is tested, case-insensitively and whole, so "/VERSION", "-?" or "/VER" in second place
// all start the shell.
TEST_P(CommandLineSwitches, OnlyTheFirstArgumentDecides) {
    MemoryDir dir;  // empty: a shell run ends at once with the load error
    RunEnd end = RunShell(GetParam().args);
    if (GetParam().output.empty()) {
        EXPECT_EQ(end.kind, RunEnd::EXITED);
        EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Can't load file BKGND.SHL.\r\n");
    } else {
        EXPECT_EQ(end.kind, RunEnd::RETURNED);
        EXPECT_EQ(HeadlessStdout(), GetParam().output);
    }
    EXPECT_EQ(end.code, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSwitches,
    ::testing::Values(ArgCase{"ver", {"/VER"}, VERSION}, ArgCase{"ver_lower", {"/ver"}, VERSION},
                      ArgCase{"ver_mixed", {"/Ver", "/?"}, VERSION}, ArgCase{"help", {"/?"}, HELP},
                      ArgCase{"help_then_ver", {"/?", "/VER"}, HELP}, ArgCase{"no_args", {}, ""},
                      ArgCase{"longer_than_ver", {"/VERSION"}, ""}, ArgCase{"ver_second", {"x", "/VER"}, ""},
                      ArgCase{"dash", {"-?"}, ""}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        HeadlessRecordFrames(true);
    }
    MemoryDir dir;
};

// With no resource files, the first recorded frame is still the title screen drawn before loading
// fails.
TEST_F(Startup, TitleScreenCellByCell) {
    RunShell({});
    ASSERT_FALSE(HeadlessFrames().empty());
    const std::string& frame = HeadlessFrames().front();
    // Rows of characters, then rows of attributes.
    std::vector<std::string> rows;
    size_t start = 0;
    // Splits on '\n' only; text after a final newline would be dropped, so the frame must end with
    // one.
    for (size_t nl; (nl = frame.find('\n', start)) != std::string::npos; start = nl + 1)
        rows.push_back(frame.substr(start, nl - start));
    // Rows 0-24 hold characters and rows 26-50 attributes as two hex digits per cell; row 25 is
    // not checked.
    ASSERT_EQ(rows.size(), 51u);
    for (int y = 1; y <= 25; ++y) {
        std::string chars(80, ' ');
        std::string attrs;
        for (int x = 0; x < 80; ++x) attrs += "07";
        auto put = [&](int x, const std::string& text) {
            // Columns are 1-based: "TAMARIND PUBLISHING" at column 31 fills indices 30 to 48, i.e.
            // columns 31 to 49, the span checked after a fatal error.
            chars.replace(x - 1, text.size(), text);
            for (size_t i = 0; i < text.size(); ++i) attrs.replace((x - 1 + i) * 2, 2, "0F");
        };
        if (y == 10) put(40, "A");
        if (y == 12) put(31, "TAMARIND PUBLISHING");
        if (y == 14) put(35, "production");
        EXPECT_EQ(rows[y - 1], chars) << "row " << y;
        EXPECT_EQ(rows[26 + y - 1], attrs) << "row " << y;
    }
}

TEST_F(Startup, FatalErrorClearsToLightGreyAndShowsTheCursor) {
    HeadlessSetStdoutIsConsole(true);
    ConSetAttr(0x4E);  // whatever the colours were, the error screen is light grey on black
    RunEnd end = RunShell({});
    EXPECT_EQ(end.kind, RunEnd::EXITED);
    EXPECT_EQ(end.code, 0);
    // The 40-character message is followed by a cleared cell, and its CR LF leaves the cursor at
    // column 1 of row 2.
    EXPECT_EQ(HeadlessRowText(1, 1, 41), "SHELL ERROR : Can't load file BKGND.SHL. ");
    EXPECT_EQ(HeadlessRowText(12, 31, 49), std::string(19, ' '));  // the title is gone
    for (int y : {1, 12, 25}) EXPECT_EQ(HeadlessAttr(60, y), 0x07);
    EXPECT_EQ(PcVideo().cursorShape, CURSOR_NORMAL);
    EXPECT_EQ(PcVideo().cursorX, 1);
    EXPECT_EQ(PcVideo().cursorY, 2);
}

// Every pass resets the machine and writes the whole resource set, then removes one file, so only
// that file can be missing.
TEST_F(Startup, LoadsInOrderAndStopsAtTheFirstMissingFile) {
    const char* order[] = {"BKGND.SHL", "MENU.SHL", "PRODUCTS.SHL", "INSTRUCT.SHL", "QUICK.SHL", "ORDER.SHL", "NAME.SHL"};
    for (int missing = 0; missing < 7; ++missing) {
        SCOPED_TRACE(order[missing]);
        HeadlessReset();
        WriteResourceSet();
        HeadlessRemoveFile(order[missing]);
        RunEnd end = RunShell({});
        EXPECT_EQ(end.kind, RunEnd::EXITED);
        EXPECT_EQ(HeadlessStdout(), std::string("SHELL ERROR : Can't load file ") + order[missing] + ".\r\n");
        // BLoad opens each raw file three times; the missing one is looked for once; none after it.
        std::vector<std::string> expected;
        // For the third file missing: BKGND.SHL three times, MENU.SHL three times, then
        // PRODUCTS.SHL once.
        for (int i = 0; i < missing; ++i) expected.insert(expected.end(), 3, order[i]);
        expected.push_back(order[missing]);
        EXPECT_EQ(HeadlessFileLookups(), expected);
    }
}

struct NameCase {
    std::string name;
    std::string exe;  ///< empty: the name-length error
};

TEST_F(Startup, ExecutableNameFromNameFile) {
    // Eight characters is the longest accepted name, and ".EXE" is appended to it.
    for (const auto& c : std::vector<NameCase>{{"G", "G.EXE"}, {"GAME", "GAME.EXE"}, {"ABCDEFGH", "ABCDEFGH.EXE"}, {"ABCDEFGHI", ""}}) {
        SCOPED_TRACE(c.name);
        HeadlessReset();
        WriteResourceSet("Menu^EP\r\n", c.name);
        RunEnd end = RunShell({});
        if (c.exe.empty()) {
            EXPECT_EQ(end.kind, RunEnd::EXITED);
            // The message is compared exactly as the shell prints it.
            EXPECT_EQ(HeadlessStdout(), "SHELL ERRROR : Executable name longer than 8 characters.\r\n");
        } else {
            EXPECT_NE(end.kind, RunEnd::EXITED) << HeadlessStdout();
            EXPECT_STREQ(shellData.exeName, c.exe.c_str());
        }
    }
}

TEST_F(Startup, ShortBackgroundIsRefused) {
    WriteResourceSet();
    // A 7-byte header plus 80 x 25 x 2 = 4000 image bytes makes 4007, so 4006 is one byte short.
    HeadlessPutFile("BKGND.SHL", MakeBackground().substr(0, 4006));
    RunEnd end = RunShell({});
    EXPECT_EQ(end.kind, RunEnd::EXITED);
    EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : BKGND.SHL is too short for a screen.\r\n");
}

TEST_F(Startup, RestoreBackgroundCopiesTheImageAfterTheHeader) {
    std::string bg = MakeBackground('\xDB', 0x1E);
    bg[7] = 'X';
    bg[8] = 0x4F;
    // Cell (80,25) starts at image offset (24 * 80 + 79) * 2 = 3998.
    bg[7 + 3998] = 'Z';
    bg += "trailing bytes are not used";
    SetUpPresenting(reinterpret_cast<uint8_t*>(bg.data()));
    RestoreBackground();
    // Cleared once the screen is drawn, so no pointer into the local `bg` stays set.
    SetUpPresenting(nullptr);
    EXPECT_EQ(HeadlessChar(1, 1), 'X');
    EXPECT_EQ(HeadlessAttr(1, 1), 0x4F);
    EXPECT_EQ(HeadlessChar(2, 1), 0xDB);
    EXPECT_EQ(HeadlessAttr(2, 1), 0x1E);
    EXPECT_EQ(HeadlessChar(80, 25), 'Z');
}

}  // namespace

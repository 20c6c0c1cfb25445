// The menu loop driven headless: choices, documents, launches and their failures.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/headless.h"
#include "shell/document.h"
#include "shell/shell_data.h"
#include "support.h"

namespace {

const std::string TOKEN = TEXTSHELL_LAUNCH_TOKEN;
constexpr int ESC = 27;

class Menu : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        WriteResourceSet("^CEMENU\r\n^EP\r\n");
        HeadlessPutFile("GAME.EXE", "game");
        HeadlessPutFile("LOADSCN.EXE", "viewer");
    }
    MemoryDir dir;
};

TEST_F(Menu, EscLaunchesTheEndScreenViewerWithItsTwoArguments) {
    HeadlessScriptKeys({ESC});
    RunEnd end = RunShell({"A", "B"});
    ASSERT_EQ(end.kind, RunEnd::EXECED) << HeadlessStdout();
    EXPECT_EQ(end.exec.path, "LOADSCN.EXE");
    EXPECT_EQ(end.exec.argv, (std::vector<std::string>{"LOADSCN.EXE", "LAST.SHL", "ENDSCN.SCN"}));
    // The screen is left as it was: the menu, with the cursor hidden.
    EXPECT_EQ(HeadlessRowText(3, 39, 42), "MENU");
    EXPECT_EQ(PcVideo().cursorShape, CURSOR_HIDDEN);
}

struct LaunchCase {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> passed;  ///< what the game receives after its own name
};

class GameLaunch : public Menu, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(GameLaunch, PassesTheArgumentsTheTokenAndNodr) {
    HeadlessScriptKeys("5");
    RunEnd end = RunShell(GetParam().args);
    ASSERT_EQ(end.kind, RunEnd::EXECED) << HeadlessStdout();
    EXPECT_EQ(end.exec.path, "GAME.EXE");
    std::vector<std::string> expected{"GAME.EXE"};
    expected.insert(expected.end(), GetParam().passed.begin(), GetParam().passed.end());
    EXPECT_EQ(end.exec.argv, expected);
    EXPECT_EQ(HeadlessRowText(3, 39, 42), "MENU");
}

// A program that is not DOS's gets every argument: the command tail's limits (126 characters,
// no empty argument) are DOS's alone.
const std::string a112(112, 'a');  // with the token and /NODR, past a DOS tail's 126
std::vector<std::string> TwentyFive() {
    std::vector<std::string> args;
    for (int i = 1; i <= 25; ++i) args.push_back(std::to_string(i));
    return args;
}
std::vector<std::string> ThenTokenAndNodr(std::vector<std::string> args) {
    args.insert(args.end(), {TOKEN, "/NODR"});
    return args;
}
INSTANTIATE_TEST_SUITE_P(
    Cases, GameLaunch,
    ::testing::Values(LaunchCase{"no_arguments", {}, {TOKEN, "/NODR"}},
                      LaunchCase{"two_arguments", {"A", "B"}, {"A", "B", TOKEN, "/NODR"}},
                      LaunchCase{"not_quite_a_switch", {"/VERBOSE"}, {"/VERBOSE", TOKEN, "/NODR"}},
                      LaunchCase{"past_a_dos_tail", {a112}, {a112, TOKEN, "/NODR"}},
                      LaunchCase{"one_of_5000_characters", {std::string(5000, 'w')},
                                 {std::string(5000, 'w'), TOKEN, "/NODR"}},
                      LaunchCase{"twenty_five", TwentyFive(), ThenTokenAndNodr(TwentyFive())},
                      LaunchCase{"empty_argument", {"A", "", "B"}, {"A", "", "B", TOKEN, "/NODR"}}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST_F(Menu, LaunchFailuresHaveTheirOwnMessages) {
    HeadlessRemoveFile("GAME.EXE");
    HeadlessRemoveFile("LOADSCN.EXE");
    HeadlessScriptKeys("5");
    RunEnd end = RunShell({});
    EXPECT_EQ(end.kind, RunEnd::EXITED);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Couldn't find executable GAME.EXE\r\n");

    HeadlessReset();
    HeadlessScriptKeys({ESC});
    end = RunShell({});
    EXPECT_EQ(end.kind, RunEnd::EXITED);
    EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Couldn't find executable LOADSCN.EXE.\r\n");
    EXPECT_EQ(PcVideo().cursorShape, CURSOR_NORMAL);
}

TEST_F(Menu, ANulInTheNameFileNeverRunsAnotherProgram) {
    HeadlessPutFile("NAME.SHL", std::string("GAME\0X", 6));
    HeadlessPutFile("GAME", "a different program");
    HeadlessScriptKeys("5");
    RunEnd end = RunShell({});
    EXPECT_EQ(end.kind, RunEnd::EXITED);
    EXPECT_TRUE(HeadlessExecCalls().empty());
    EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Couldn't find executable GAME\r\n");
}

TEST_F(Menu, OtherKeysDoNothing) {
    HeadlessScriptKeys({'0', '6', 'x', 13, ' ', 0, 72, '9'});
    RunEnd end = RunShell({});
    EXPECT_EQ(end.kind, RunEnd::KEYS_EXHAUSTED);
    EXPECT_TRUE(HeadlessExecCalls().empty());
    EXPECT_EQ(HeadlessRowText(3, 39, 42), "MENU");
}

TEST_F(Menu, MenuWithoutPageEndEndsTheRun) {
    for (const char* menu : {"No page end\r\n", "Stops here^XX\r\n^EP\r\n"}) {
        HeadlessReset();
        HeadlessPutFile("MENU.SHL", menu);
        HeadlessScriptKeys("1");
        RunEnd end = RunShell({});
        EXPECT_EQ(end.kind, RunEnd::EXITED) << menu;
        EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : MENU.SHL has no page end.\r\n");
        EXPECT_EQ(HeadlessScriptLeft(), 1);  // it ended without waiting for a key
    }
}

TEST_F(Menu, DocumentsAreReadAndEscBringsTheMenuBack) {
    HeadlessPutFile("INSTRUCT.SHL", "First page\r\n^EP\r\nSecond page\r\n^EP\r\nThird page\r\n^EP\r\n");
    HeadlessRecordFrames(true);
    // 2 opens the instructions; PgDn, PgDn, PgDn (no fourth page), Up; Esc; then the menu waits.
    HeadlessScriptKeys({'2', 0, 81, 0, 81, 0, 81, 0, 72, ESC});
    RunEnd end = RunShell({});
    EXPECT_EQ(end.kind, RunEnd::KEYS_EXHAUSTED);
    const auto& frames = HeadlessFrames();
    auto shows = [](const std::string& frame, const std::string& text) { return frame.find(text) != std::string::npos; };
    std::vector<std::string> seen;
    for (const auto& f : frames) {
        for (const char* page : {"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"})
            if (shows(f, page) && (seen.empty() || seen.back() != page)) seen.push_back(page);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3", "Page 2 of 3"}));
    // Back at the menu, drawn afresh over the background in the record's colours.
    EXPECT_EQ(HeadlessRowText(3, 39, 42), "MENU");
    EXPECT_EQ(HeadlessAttr(39, 3), 0x70);
    EXPECT_EQ(HeadlessChar(6, 4), 0xB1);  // the page text is gone: background again
    EXPECT_EQ(HeadlessRowText(25, 6, 27), "Press number to select");
}

TEST_F(Menu, OnePageDocumentWaitsForAnyKey) {
    HeadlessScriptKeys({'1', 'q'});
    RunEnd end = RunShell({});
    EXPECT_EQ(end.kind, RunEnd::KEYS_EXHAUSTED);
    EXPECT_EQ(HeadlessRowText(3, 39, 42), "MENU");
    // The last byte of the file (the LF after ^EP) is never shown: nothing below the menu row.
    EXPECT_EQ(HeadlessChar(6, 4), 0xB1);
}

TEST_F(Menu, PrintChoiceReturnsToTheMenu) {
    // 4 opens the print dialogue, Esc on its options returns to the menu, Esc there quits.
    HeadlessScriptKeys({'4', ESC, ESC});
    RunEnd end = RunShell({});
    EXPECT_EQ(end.kind, RunEnd::EXECED);
    EXPECT_EQ(end.exec.path, "LOADSCN.EXE");
}

// A loaded document readied in the record its caller hands over, and in no other: the file's
// last byte becomes the end mark, the line ends are rewritten and the pages indexed, while the
// window and colours stay as the caller set them and the shell's own record is left alone.
TEST(PrepareDocument, ReadiesTheRecordItIsHanded) {
    const std::string file = "One\r\n^EP\r\nTwo^EP\r\n!";
    std::vector<uint8_t> buffer(file.begin(), file.end());
    const uint8_t* shellText = shellData.document.text;
    const int shellPages = shellData.document.numPages;

    PresenterState record{};
    SetDocumentWindow(record);
    record.backColor = COLOR_BLUE;
    PrepareDocument(record, buffer.data(), static_cast<uint32_t>(buffer.size()));

    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string("One \n^EP \nTwo^EP \n\0", 19));
    EXPECT_EQ(record.text, buffer.data());
    EXPECT_EQ(record.pages[0], buffer.data());
    ASSERT_EQ(record.numPages, 2);
    EXPECT_EQ(record.pages[1], buffer.data() + 8);   // right after the first ^EP
    EXPECT_EQ(record.pages[2], buffer.data() + 16);  // and the second
    EXPECT_EQ(record.left, DOC_LEFT);
    EXPECT_EQ(record.right, DOC_RIGHT);
    EXPECT_EQ(record.backColor, COLOR_BLUE);
    EXPECT_EQ(record.textColor, DOC_TEXT_COLOR);
    EXPECT_EQ(shellData.document.text, shellText);
    EXPECT_EQ(shellData.document.numPages, shellPages);
}

}  // namespace

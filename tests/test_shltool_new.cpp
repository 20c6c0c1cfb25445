// shltool new: a resource set that shltool check passes and the shell runs at once; a directory
// that holds anything, or a name the shell could not run, is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "machine/headless.h"
#include "shell/shell_data.h"
#include "shltool_run.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh TempDir fixture and works with relative paths: it runs shltool through
// the Shltool helper and checks the exit status, stderr and stdout as exact strings. The first
// test makes a set, passes it through shltool check, then reads the files themselves. The second
// loads the made set into the headless shell and drives it with scripted keys. The last checks
// that every refusal leaves no "set" directory behind and leaves a directory that already holds a
// file untouched.
class NewTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(NewTest, MakesASetThatCheckPasses) {
    ToolRun made = Shltool("new games/first --game LANTERN2");
    // ASSERT rather than EXPECT: if new failed, nothing below has files to look at.
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.err, "");
    EXPECT_EQ(made.out, "The resource set of LANTERN2 is in games/first. What to edit next is in games/first/NEXT.TXT; "
                        "to look at it: shltool preview games/first\n");
    ToolRun check = Shltool("check games/first");
    // check writes its findings to stdout, so that is what is streamed when the status is not 0.
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_EQ(check.out, "games/first: no problems in the 7 files of the resource set and the 2 programs it starts\n");

    EXPECT_EQ(ReadFile("games/first/NAME.SHL"), "LANTERN2");
    for (const char* program : {"LANTERN2.EXE", "LOADSCN.EXE"}) {
        struct stat st {};
        ASSERT_EQ(stat((std::string("games/first/") + program).c_str(), &st), 0) << program;
        // Masking with 0111 keeps the three execute bits; equality means owner, group and others
        // may all run the program.
        EXPECT_EQ(st.st_mode & 0111, 0111u) << program;
        // rfind with a start of 0 matches only at position 0, so this is 0 exactly when the file
        // begins with the shebang line.
        EXPECT_EQ(ReadFile(std::string("games/first/") + program).rfind("#!/bin/sh\n", 0), 0u) << program;
    }
    for (const char* screen : {"BKGND.SHL", "ENDSCN.SCN"}) {
        const std::string bytes = ReadFile(std::string("games/first/") + screen);
        EXPECT_EQ(bytes.size(), 4007u) << screen;
        // The expected header is built as a std::string so the 0x1A byte is compared as the
        // seventh of the 7 bytes.
        EXPECT_EQ(bytes.substr(0, 7), std::string("SCREEN\x1a")) << screen;
    }
    EXPECT_EQ(ReadFile("games/first/LAST.SHL"), "Thank you for playing LANTERN2.\r\n");
    const std::string next = ReadFile("games/first/NEXT.TXT");
    for (const char* step : {"shltool preview games/first", "shltool screen BKGND.ANS BKGND.SHL",
                             "shltool encode quick.txt QUICK.SHL", "shltool check games/first"})
        EXPECT_NE(next.find(step), std::string::npos) << step;
}

// The shell, on the new set: its menu with the five choices over the background's window,
// a document read page by page, the game's stand-in started with the launch token.
TEST_F(NewTest, TheShellRunsIt) {
    ASSERT_EQ(Shltool("new set --game MYGAME").status, 0);
    MemoryDir files;
    // The MemoryDir lives for the whole test, so all three runs below see the same files from
    // "set".
    PutDirectoryFiles("set");
    HeadlessReset();
    RunEnd menu = RunShell({});
    // No keys are scripted, so the run ends when input runs out and the screen holds the menu as
    // drawn.
    ASSERT_EQ(menu.kind, RunEnd::KEYS_EXHAUSTED);
    EXPECT_EQ(HeadlessRowText(25, 6, 27), "Press number to select");
    const char* choices[] = {"1   Quick start", "2   Instructions", "3   Products", "4   Print manual or order form",
                             "5   Play MYGAME"};
    // The column range is inclusive: "1   Quick start" has 15 characters, so row 5 is read from
    // column 17 to 16 + 15 = 31.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(HeadlessRowText(5 + i, 17, 16 + static_cast<int>(std::strlen(choices[i]))), choices[i]);
    EXPECT_EQ(HeadlessAttr(40, 12), 0x70) << "the document window, black on light grey";
    EXPECT_EQ(HeadlessChar(4, 2), 0xC9) << "its frame";

    HeadlessReset();
    // The length 3 is given because the NUL in the middle would otherwise end the string after
    // "2".
    HeadlessScriptKeys(std::string("2\0Q", 3));
    RunEnd document = RunShell({});
    ASSERT_EQ(document.kind, RunEnd::KEYS_EXHAUSTED);
    EXPECT_EQ(HeadlessRowText(25, 35, 45), "Page 2 of 2");

    HeadlessReset();
    HeadlessScriptKeys("5");
    // The run must end in an exec rather than by running out of keys; the check on argv.back()
    // only looks at the last argument.
    RunEnd game = RunShell({"/X"});
    ASSERT_EQ(game.kind, RunEnd::EXECED);
    EXPECT_EQ(game.exec.path, "MYGAME.EXE");
    EXPECT_EQ(game.exec.argv.back(), "/NODR");
}

TEST_F(NewTest, Refusals) {
    fs::create_directory("full");
    WriteFile("full/notes.txt", "mine");
    WriteFile("plain", "a file");
    const struct {
        const char* args;
        int status;
        const char* message;
    } cases[] = {
        {"new full --game GAME", 2, "shltool: full is not empty: shltool new makes a set in a new or empty directory\n"},
        {"new plain --game GAME", 2, "shltool: plain is not a directory\n"},
        {"new set --game TOOLONGNAME", 1,
         "shltool: --game TOOLONGNAME: 11 bytes: the game's program name may have at most 8 characters\n"},
        {"new set --game GAME.EXE", 1,
         "shltool: --game GAME.EXE: holds '.': give the name without an extension (the shell adds .EXE)\n"},
        {"new set --game a/b", 1, "shltool: --game a/b: holds a path: give the program's file name alone\n"},
        {"new set --game 'MY GAME'", 1, "shltool: --game MY GAME: holds a space, which cannot stand in a DOS file name\n"},
        // Names the set cannot use: a DOS device's, which a DOS game put in the stand-in's place
        // could never be run by; the viewer's, whose stand-in the game's would be.
        {"new set --game CON", 1,
         "shltool: --game CON: a DOS program named like a DOS device: the shell stops with \"SHELL ERROR : CON.EXE is "
         "named like a DOS device, so DOS cannot run it.\"\n"},
        {"new set --game nul", 1,
         "shltool: --game nul: a DOS program named like a DOS device: the shell stops with \"SHELL ERROR : nul.EXE is "
         "named like a DOS device, so DOS cannot run it.\"\n"},
        {"new set --game 'CLOCK$'", 1,
         "shltool: --game CLOCK$: a DOS program named like a DOS device: the shell stops with \"SHELL ERROR : "
         "CLOCK$.EXE is named like a DOS device, so DOS cannot run it.\"\n"},
        {"new set --game COM9", 1,
         "shltool: --game COM9: a DOS program named like a DOS device: the shell stops with \"SHELL ERROR : COM9.EXE "
         "is named like a DOS device, so DOS cannot run it.\"\n"},
        {"new set --game LOADSCN", 1,
         "shltool: --game LOADSCN: the end-screen viewer's name (LOADSCN.EXE, letter case aside): the game and the "
         "viewer would be one program; give the game a name of its own\n"},
        {"new set --game loadscn", 1,
         "shltool: --game loadscn: the end-screen viewer's name (LOADSCN.EXE, letter case aside): the game and the "
         "viewer would be one program; give the game a name of its own\n"},
    };
    // Every case runs in the same directory, so checking for "set" after each one also proves that
    // no earlier refusal left it behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun run = Shltool(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.message);
        EXPECT_FALSE(fs::exists("set"));
    }
    EXPECT_EQ(ReadFile("full/notes.txt"), "mine");
    // Exactly one entry: the refused new added nothing to "full".
    EXPECT_EQ(std::distance(fs::directory_iterator("full"), fs::directory_iterator()), 1);
    // Missing or extra operands give status 2; only the usage line at the start of stderr is
    // checked.
    for (const char* args : {"new", "new set", "new --game GAME", "new set --game", "new a b --game G"}) {
        SCOPED_TRACE(args);
        ToolRun run = Shltool(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind("usage: shltool new DIR --game NAME\n", 0), 0u) << run.err;
    }
    // An empty directory that is there already is used.
    fs::create_directory("empty");
    // Unlike "full", an existing directory with nothing in it is accepted and filled.
    EXPECT_EQ(Shltool("new empty --game G").status, 0);
    EXPECT_TRUE(fs::exists("empty/BKGND.SHL"));
}

}  // namespace

// The demo game: its launch check, the courtyard rules, the keys, and whole runs on the
// headless PC (title screen with the arguments, refusal, leaving, lighting a courtyard).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "game/board.h"
#include "game/game.h"
#include "game/launch.h"
#include "game/play.h"
#include "machine/console.h"
#include "machine/headless.h"
#include "machine/pc.h"
#include "support.h"

namespace {

// A std::string copy of the token macro, so the cases below can append to it, cut it, lower-case
// it and join it to other text.
const std::string TOKEN = TEXTSHELL_LAUNCH_TOKEN;

// Compares every cell of the two lit grids, so a test can show that a key left the lanterns as
// they were.
bool SameBoard(const Board& a, const Board& b) {
    for (int y = 0; y < BOARD_SIDE; ++y)
        for (int x = 0; x < BOARD_SIDE; ++x)
            if (a.lit[y][x] != b.lit[y][x]) return false;
    return true;
}

// Builds a C-style argument vector: "LANTERN.EXE" first, then each argument, then a null pointer,
// so argc is size() - 1. For example, {"A"} gives {"LANTERN.EXE", "A", nullptr} and argc 2. The
// pointers point into args, so args must outlive the result.
std::vector<const char*> Argv(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"LANTERN.EXE"};
    for (const auto& a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return argv;
}

// ---- the launch check ----

struct LaunchCase {
    // Becomes the test's name through the generator below, so it must stay a valid identifier with
    // no spaces or dots.
    const char* what;
    // Only the arguments after the program name; Argv adds the name and the null.
    std::vector<std::string> args;
    LaunchCheck expected;
};
// Makes gtest print a failing case by its name instead of its bytes.
void PrintTo(const LaunchCase& c, std::ostream* os) {
    *os << c.what;
}

class LaunchArguments : public ::testing::TestWithParam<LaunchCase> {};

// The count passed excludes the trailing null that Argv appends.
TEST_P(LaunchArguments, OnlyTheShellsTailPasses) {
    auto argv = Argv(GetParam().args);
    EXPECT_EQ(CheckLaunch(static_cast<int>(argv.size() - 1), argv.data(), TOKEN.c_str()),
              GetParam().expected);
}

// Goes through unsigned char because std::tolower on a negative char is undefined; only used to
// build the wrong-case token.
std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Read together, these cases show the order of the check. The last argument is tested against
// "/NODR" first, which fails "nothing", "swapped" and "pair_not_last" with NO_NODR. Only then is
// the one before it tested against the token. Both tests are exact and case-sensitive, so
// "user_arg_between" fails on the token even though its last argument is "/NODR".
INSTANTIATE_TEST_SUITE_P(
    Cases, LaunchArguments,
    ::testing::Values(
        LaunchCase{"user_args", {"A", "B", TOKEN, "/NODR"}, LAUNCH_OK},
        LaunchCase{"no_user_args", {TOKEN, "/NODR"}, LAUNCH_OK},
        LaunchCase{"user_arg_like_token", {TOKEN, TOKEN, "/NODR"}, LAUNCH_OK},
        LaunchCase{"nothing", {}, LAUNCH_NO_NODR},
        LaunchCase{"token_only", {TOKEN}, LAUNCH_NO_NODR},
        LaunchCase{"nodr_only", {"/NODR"}, LAUNCH_NO_TOKEN},
        LaunchCase{"swapped", {"/NODR", TOKEN}, LAUNCH_NO_NODR},
        LaunchCase{"nodr_lower_case", {TOKEN, "/nodr"}, LAUNCH_NO_NODR},
        LaunchCase{"token_other_case", {Lower(TOKEN), "/NODR"}, LAUNCH_NO_TOKEN},
        LaunchCase{"token_longer", {TOKEN + "X", "/NODR"}, LAUNCH_NO_TOKEN},
        LaunchCase{"token_shorter", {TOKEN.substr(0, 6), "/NODR"}, LAUNCH_NO_TOKEN},
        // The shell's pair is always last: anything after it is not the shell's launch.
        LaunchCase{"pair_not_last", {TOKEN, "/NODR", "A"}, LAUNCH_NO_NODR},
        LaunchCase{"user_arg_between", {TOKEN, "A", "/NODR"}, LAUNCH_NO_TOKEN}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// ---- the courtyard ----

struct PressCase {
    int x, y;
    // Depends on position: 3 for a corner such as (0,0), which flips (0,0), (1,0) and (0,1). It is
    // 4 for an edge cell and 5 for an inner one.
    int flipped;  ///< lanterns that go dark when pressed on a fully lit courtyard
};

TEST(DemoBoard, PressFlipsTheLanternAndItsNeighboursOnly) {
    for (const auto& c :
         {PressCase{2, 2, 5}, PressCase{0, 0, 3}, PressCase{4, 4, 3}, PressCase{4, 0, 3},
          PressCase{0, 2, 4}, PressCase{2, 4, 4}, PressCase{1, 1, 5}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Only the Board value is wanted here; every lantern is then forced lit, so the dark cells
        // after a press are exactly the ones it flipped.
        Board board = CourtyardBoard(1);
        for (auto& row : board.lit)
            std::fill(row, row + BOARD_SIDE, true);
        BoardPress(board, c.x, c.y);
        EXPECT_EQ(BoardLitCount(board), 25 - c.flipped);
        for (int y = 0; y < BOARD_SIDE; ++y)
            for (int x = 0; x < BOARD_SIDE; ++x) {
                // A Manhattan distance of at most 1 picks out the pressed cell and its up-to-four
                // orthogonal neighbours.
                bool neighbour = std::abs(x - c.x) + std::abs(y - c.y) <= 1;
                EXPECT_EQ(board.lit[y][x], !neighbour) << x << "," << y;
            }
        // Pressing the same cell again must undo the first press.
        BoardPress(board, c.x, c.y);
        EXPECT_TRUE(BoardAllLit(board));
    }
}

TEST(DemoBoard, EveryCourtyardIsDarkAtFirstAndLitByItsOwnPresses) {
    // Collects each courtyard's starting layout, to show that no two courtyards begin alike.
    std::set<std::vector<int>> seen;
    for (int number = 1; number <= COURTYARDS; ++number) {
        SCOPED_TRACE(number);
        std::vector<int> presses = CourtyardPresses(number);
        // Courtyard n takes n + 2 presses, so courtyard 1 takes 3 and courtyard 3 takes 5. The
        // later tests rely on these counts.
        EXPECT_EQ(presses.size(), static_cast<size_t>(number + 2));
        EXPECT_EQ(std::set<int>(presses.begin(), presses.end()).size(), presses.size());
        // A press is a cell index 0..24, read as x = cell % 5 and y = cell / 5.
        for (int cell : presses)
            EXPECT_TRUE(cell >= 0 && cell < 25);
        EXPECT_EQ(CourtyardPresses(number), presses);  // the same courtyard every night

        Board board = CourtyardBoard(number);
        EXPECT_FALSE(BoardAllLit(board));
        // In reverse order: the order of the presses must not matter.
        for (auto it = presses.rbegin(); it != presses.rend(); ++it)
            BoardPress(board, *it % 5, *it / 5);
        EXPECT_TRUE(BoardAllLit(board));

        std::vector<int> lit;
        Board start = CourtyardBoard(number);
        // Flattens the grid row by row into a 25-element vector that the set can compare.
        for (const auto& row : start.lit)
            lit.insert(lit.end(), row, row + BOARD_SIDE);
        EXPECT_TRUE(seen.insert(lit).second) << "two courtyards are the same";
    }
}

// ---- keys ----

constexpr int UP = KEY_EXTENDED + 72, DOWN = KEY_EXTENDED + 80, LEFT = KEY_EXTENDED + 75,
              RIGHT = KEY_EXTENDED + 77;

struct MoveCase {
    std::vector<int> keys;
    // Movement stops at the edges, so four UPs from (2, 2) end at row 0.
    int x, y;  ///< where the cursor ends, from the middle (2, 2)
};

// Arrow keys, the digits 8/4/2/6 and WASD in either case each move the cursor one cell. The last
// case checks that other keys, the digit 5 and zero leave it in the middle.
TEST(DemoPlay, CursorKeysMoveWithinTheCourtyard) {
    for (const auto& c : std::vector<MoveCase>{{{UP}, 2, 1},
                                               {{DOWN}, 2, 3},
                                               {{LEFT}, 1, 2},
                                               {{RIGHT}, 3, 2},
                                               {{'8', '4'}, 1, 1},
                                               {{'2', '6'}, 3, 3},
                                               {{'w', 'A'}, 1, 1},
                                               {{'S', 'd'}, 3, 3},
                                               {{UP, UP, UP, UP}, 2, 0},
                                               {{LEFT, LEFT, LEFT}, 0, 2},
                                               {{DOWN, DOWN, DOWN, RIGHT, RIGHT, RIGHT}, 4, 4},
                                               {{'x', KEY_EXTENDED + 59, '5', 0}, 2, 2}}) {
        // A fresh play puts the cursor in the middle, at (2, 2).
        Play play = PlayStart(4);
        Board before = play.board;
        for (int key : c.keys)
            EXPECT_EQ(PlayKey(play, key), PLAY_GOING);
        EXPECT_EQ(play.x, c.x);
        EXPECT_EQ(play.y, c.y);
        EXPECT_EQ(play.moves, 0);
        EXPECT_TRUE(SameBoard(play.board, before)) << "moving touched a lantern";
    }
}

TEST(DemoPlay, TouchCountsAndFlipsUnderTheCursor) {
    for (int key : {int{' '}, KEY_ENTER}) {
        Play play = PlayStart(2);
        // Moves the cursor to (2, 1) first, so the touch lands off the middle and must follow the
        // cursor. The expected board is the same press made on a copy.
        PlayKey(play, UP);
        Board expected = play.board;
        BoardPress(expected, 2, 1);
        EXPECT_EQ(PlayKey(play, key), PLAY_GOING);
        EXPECT_EQ(play.moves, 1);
        EXPECT_TRUE(SameBoard(play.board, expected));
    }
}

TEST(DemoPlay, StartAgainAndLeave) {
    Play play = PlayStart(5);
    PlayKey(play, LEFT);
    PlayKey(play, ' ');
    // 'R' restarts the same courtyard: the moves, the cursor and the lanterns all match a fresh
    // start, but the courtyard number is kept.
    PlayKey(play, 'R');
    Play fresh = PlayStart(5);
    EXPECT_EQ(play.number, 5);
    EXPECT_EQ(play.moves, 0);
    EXPECT_EQ(play.x, fresh.x);
    EXPECT_TRUE(SameBoard(play.board, fresh.board));
    EXPECT_EQ(PlayKey(play, KEY_ESC), PLAY_QUIT);
}

/// Keys that walk the cursor from (x, y) to each of the cells and touch it there.
std::string KeysToPress(const std::vector<int>& cells, int x, int y) {
    // x and y are by-value parameters that carry over from one cell to the next, so each walk
    // starts where the last touch was.
    std::string keys;
    for (int cell : cells) {
        // Walks sideways first with '6'/'4', then up or down with '2'/'8', then touches with a
        // space. For example, cell 7 (x 2, y 1) from (2, 2) gives "8 ".
        for (; x < cell % 5; ++x)
            keys += '6';
        for (; x > cell % 5; --x)
            keys += '4';
        for (; y < cell / 5; ++y)
            keys += '2';
        for (; y > cell / 5; --y)
            keys += '8';
        keys += ' ';
    }
    return keys;
}

TEST(DemoPlay, TheLastTouchThatLightsEverythingSolves) {
    Play play = PlayStart(3);
    std::string keys = KeysToPress(CourtyardPresses(3), 2, 2);
    // Every key but the last must keep the game going, so the courtyard must not be solved early.
    // ASSERT stops at the first key that breaks this and prints its index.
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        ASSERT_EQ(PlayKey(play, keys[i]), PLAY_GOING) << i;
    EXPECT_EQ(PlayKey(play, keys.back()), PLAY_SOLVED);
    // Five touches are courtyard 3's five presses; the cursor moves between them are not counted.
    EXPECT_EQ(play.moves, 5);
}

// ---- whole runs ----

class DemoGameRun : public ::testing::Test {
  protected:
    // Clears the headless machine before each test, so screen, output and scripted keys from one
    // test never reach the next.
    void SetUp() override { HeadlessReset(); }
    // argv is taken by reference into the lambda that RunHeadless runs.
    RunEnd Run(const std::vector<std::string>& args) {
        auto argv = Argv(args);
        return RunHeadless(
            [&]() -> int { GameMain(static_cast<int>(argv.size() - 1), argv.data()); });
    }
};

TEST_F(DemoGameRun, TitleListsEveryArgumentItReceived) {
    RunEnd end = Run({"A", "two words", TOKEN, "/NODR"});
    // No keys are scripted, so the run ends while the game waits for one.
    EXPECT_EQ(end.kind, RunEnd::KEYS_EXHAUSTED);  // waiting on the title screen
    // The row number comes first, then the first and last columns, both inclusive: columns 5..42
    // hold these 38 characters.
    EXPECT_EQ(HeadlessRowText(10, 5, 42), "Arguments received from the shell: 4  ");
    EXPECT_EQ(HeadlessRowText(11, 5, 20), "   1  A         ");
    EXPECT_EQ(HeadlessRowText(12, 5, 20), "   2  two words ");
    EXPECT_EQ(HeadlessRowText(13, 5, 20), "   3  " + TOKEN + "   ");
    EXPECT_EQ(HeadlessRowText(14, 5, 20), "   4  /NODR     ");
    // Four arguments fill rows 11..14, so row 15 must stay blank.
    EXPECT_EQ(HeadlessRowText(15, 1, 80), std::string(80, ' '));
    for (int x = 11; x <= 19; ++x)
        EXPECT_EQ(HeadlessAttr(x, 12), 0x0F) << x;  // arguments in white
    EXPECT_EQ(HeadlessAttr(5, 10), 0x0B);
    EXPECT_EQ(PcVideo().cursorShape, CURSOR_HIDDEN);
    // The title is drawn only to the screen; nothing is written to standard output.
    EXPECT_EQ(HeadlessStdout(), "");
}

// Twelve user arguments plus the shell's pair make 14.
TEST_F(DemoGameRun, ManyArgumentsAreSummedUpOnTheLastRow) {
    std::vector<std::string> args;
    for (int i = 1; i <= 12; ++i)
        args.push_back("a" + std::to_string(i));
    args.push_back(TOKEN);
    args.push_back("/NODR");
    Run(args);
    EXPECT_EQ(HeadlessRowText(10, 5, 41), "Arguments received from the shell: 14");
    // Rows 11..18 list the first eight arguments; the last row, 19, sums up the remaining 14 - 8 =
    // 6.
    EXPECT_EQ(HeadlessRowText(18, 5, 13), "   8  a8 ");
    EXPECT_EQ(HeadlessRowText(19, 5, 24), "      ... and 6 more");
}

TEST_F(DemoGameRun, RefusesALaunchWithoutTheShellsPair) {
    // Sets a colour before the run, so the checks below show that refusing clears the screen and
    // puts back attribute 0x07.
    ConSetAttr(0x4E);
    // The last argument is not "/NODR", so this is refused as LAUNCH_NO_NODR, and the message
    // names the missing switch.
    RunEnd end = Run({"A", TOKEN});
    EXPECT_EQ(end.kind, RunEnd::EXITED);
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(HeadlessStdout(),
              "Lantern Night is started from the shell: run START in its directory.\r\n"
              "(This time the /NODR switch is missing.)\r\n"
              "Arguments received: 2\r\n"
              "   1  A\r\n"
              "   2  " +
                  TOKEN + "\r\n");
    EXPECT_EQ(HeadlessRowText(1), std::string(80, ' '));
    EXPECT_EQ(HeadlessAttr(1, 1), 0x07);
    EXPECT_EQ(HeadlessAttr(80, 25), 0x07);
    EXPECT_EQ(PcVideo().cursorShape, CURSOR_NORMAL);
}

TEST_F(DemoGameRun, MissingTokenIsNamed) {
    // With "/NODR" last and no token before it, the check returns LAUNCH_NO_TOKEN.
    RunEnd end = Run({"/NODR"});
    EXPECT_EQ(end.code, 1);
    EXPECT_NE(HeadlessStdout().find("(This time the launch token is missing.)\r\n"),
              std::string::npos);
}

TEST_F(DemoGameRun, ArgumentsAreNeverTakenAsAFormat) {
    // The argument is echoed back literally, not used as a printf format.
    RunEnd end = Run({"%s%d%n"});
    EXPECT_EQ(end.code, 1);
    EXPECT_NE(HeadlessStdout().find("   1  %s%d%n\r\n"), std::string::npos);
}

TEST_F(DemoGameRun, EscHandsOverToTheEndScreenViewerAsTheShellsEscDoes) {
    MemoryDir files;
    // Only a file named LOADSCN.EXE has to exist for the game to hand over to it.
    HeadlessPutFile("LOADSCN.EXE", "\x7f" "ELF");
    // The three scripts cover Esc on the title screen, Esc after getting past the title, and Esc
    // after moving and touching in play. Each must end with the same exec.
    for (const std::string keys : {"\x1b", "x\x1b", "x6 \x1b"}) {
        // Traced by length, because the scripts hold an Esc byte that would print badly.
        SCOPED_TRACE(keys.size());
        HeadlessReset();
        HeadlessScriptKeys(keys);
        RunEnd end = Run({TOKEN, "/NODR"});
        ASSERT_EQ(end.kind, RunEnd::EXECED) << HeadlessStdout();
        EXPECT_EQ(end.exec.path, "LOADSCN.EXE");
        EXPECT_EQ(end.exec.argv, (std::vector<std::string>{"LOADSCN.EXE", "LAST.SHL", "ENDSCN.SCN"}));
        EXPECT_EQ(HeadlessStdout(), "");
        // Every scripted key was used, so Esc was reached and acted on.
        EXPECT_EQ(HeadlessScriptLeft(), 0);
    }
}

TEST_F(DemoGameRun, WithoutAViewerToStartEscThanksThePlayer) {
    MemoryDir files;
    for (const std::string keys : {"\x1b", "x\x1b", "x6 \x1b"}) {
        SCOPED_TRACE(keys.size());
        HeadlessReset();
        // A non-default colour set before the run shows that leaving restores 0x07 in the middle
        // of the screen.
        ConSetAttr(0x1E);
        HeadlessScriptKeys(keys);
        RunEnd end = Run({TOKEN, "/NODR"});
        EXPECT_EQ(end.kind, RunEnd::EXITED);
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(HeadlessStdout(),
                  "Thank you for playing Lantern Night, from Tamarind Publishing.\r\n");
        EXPECT_EQ(HeadlessRowText(12), std::string(80, ' '));
        EXPECT_EQ(HeadlessAttr(40, 12), 0x07);
        EXPECT_EQ(PcVideo().cursorShape, CURSOR_NORMAL);
        EXPECT_EQ(HeadlessScriptLeft(), 0);
    }
}

TEST_F(DemoGameRun, LightingACourtyardOpensTheNext) {
    // Keeps every frame, so the screen shown just before the last key can be inspected afterwards.
    HeadlessRecordFrames(true);
    // Any key past the title, light courtyard 1, then a key for courtyard 2.
    HeadlessScriptKeys("x" + KeysToPress(CourtyardPresses(1), 2, 2) + "x");
    RunEnd end = Run({TOKEN, "/NODR"});
    // The final "x" opens courtyard 2, and the run then waits there with no keys left.
    EXPECT_EQ(end.kind, RunEnd::KEYS_EXHAUSTED);
    EXPECT_EQ(HeadlessRowText(4, 47, 62), "Courtyard 2 of 9");
    Board two = CourtyardBoard(2);
    EXPECT_EQ(HeadlessRowText(6, 47, 72),
              "Lanterns burning  " + std::to_string(BoardLitCount(two)) + " of 25");
    EXPECT_EQ(HeadlessRowText(7, 47, 66), "Touches so far     0");

    // The frame before the last key: courtyard 1 lit, with the message under it.
    const std::vector<std::string>& frames = HeadlessFrames();
    ASSERT_GE(frames.size(), 2u);
    // The last frame is courtyard 2 waiting for a key; the one before it is courtyard 1 just
    // solved.
    const std::string& solved = frames[frames.size() - 2];
    // Courtyard 1 needs 1 + 2 = 3 presses, and KeysToPress makes exactly those.
    EXPECT_NE(solved.find("Courtyard 1 burns, after 3 touches."), std::string::npos);
    EXPECT_NE(solved.find("Press any key for courtyard 2, or Esc to leave."), std::string::npos);
    EXPECT_NE(solved.find("Lanterns burning  25 of 25"), std::string::npos);
}

TEST_F(DemoGameRun, LanternsShowLitAndDarkAndTheCursor) {
    // One key gets past the title, so the screen shows courtyard 1 with the cursor in the middle.
    HeadlessScriptKeys("x");
    Run({TOKEN, "/NODR"});
    Board one = CourtyardBoard(1);
    // Each lantern's body is the middle row of its 7 by 3 cell, from column 7 + 7x, row 6 + 3y.
    for (int y = 0; y < BOARD_SIDE; ++y)
        for (int x = 0; x < BOARD_SIDE; ++x) {
            // Column 8 + 7x and row 6 + 3y: the cursor's lantern at (2, 2) is checked at column
            // 22, row 12.
            int cx = 8 + 7 * x, cy = 6 + 3 * y;
            bool cursor = x == 2 && y == 2;
            EXPECT_EQ(HeadlessChar(cx, cy), one.lit[y][x] ? 0xDB : 0xB0) << x << "," << y;
            // The low nibble is the lantern's colour, 0x0E when lit and 0x08 when dark. The 0x10
            // background appears only under the cursor.
            EXPECT_EQ(HeadlessAttr(cx, cy), (cursor ? 0x10 : 0x00) | (one.lit[y][x] ? 0x0E : 0x08))
                << x << "," << y;
        }
    EXPECT_EQ(HeadlessChar(20, 12), 0x10);  // the arrows either side of the cursor's lantern
    EXPECT_EQ(HeadlessChar(26, 12), 0x11);
}

}  // namespace

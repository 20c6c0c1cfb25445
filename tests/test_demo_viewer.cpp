// The end-screen viewer: it shows the screen file, waits for a key, writes the farewell line
// over row 24 and ends with the cursor on row 25; bad arguments and files end it cleanly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loadscn/end_files.h"
#include "loadscn/viewer.h"
#include "machine/console.h"
#include "machine/headless.h"
#include "machine/pc.h"
#include "support.h"

namespace {

/// A screen file whose every cell differs from its neighbours: character and attribute from
/// the cell's position. extra bytes follow the image.
std::string ScreenFile(const std::string& extra = "") {
    // The 7-byte signature comes first, then 2000 cells (80 columns by 25 rows) of two bytes each.
    // A whole image is therefore 4007 bytes, the size the failure cases count against.
    std::string file = "ENDSCN\x1a";
    for (int i = 0; i < 2000; ++i) {
        // Characters cycle through A to Z and attributes through 0x10 to 0x7F, so neighbouring
        // cells differ and a shifted or scrolled row cannot match by chance.
        file += static_cast<char>('A' + i % 26);
        file += static_cast<char>(0x10 + i % 0x70);
    }
    return file + extra;
}

class DemoViewer : public ::testing::Test {
  protected:
    void SetUp() override { HeadlessReset(); }
    // Both files are named in the order the viewer takes them: the farewell file first, the screen
    // file second.
    RunEnd Run(const std::vector<std::string>& args = {"LAST.SHL", "ENDSCN.SCN"}) {
        // argv[0] is the program's own name. The null pushed last ends the array as C expects, and
        // argc counts only the entries before it.
        std::vector<const char*> argv{"START"};
        for (const auto& a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        return RunHeadless(
            [&]() -> int { EndScreenMain(static_cast<int>(argv.size() - 1), argv.data()); });
    }
    /// Checks every cell of the screen but those of row skipRow against the screen file.
    void ExpectImage(const std::string& file, int skipRow) {
        for (int y = 1; y <= 25; ++y) {
            if (y == skipRow) continue;
            for (int x = 1; x <= 80; ++x) {
                // Skips the 7 signature bytes, then takes two bytes per cell in row-major order:
                // for x 1, y 2 this gives 7 + 80 * 2 = 167.
                size_t at = 7 + ((y - 1) * 80 + (x - 1)) * 2;
                ASSERT_EQ(HeadlessChar(x, y), static_cast<uint8_t>(file[at])) << x << "," << y;
                ASSERT_EQ(HeadlessAttr(x, y), static_cast<uint8_t>(file[at + 1])) << x << "," << y;
            }
        }
    }
    MemoryDir dir;
};

TEST_F(DemoViewer, ShowsTheScreenThenTheFarewellOnAKey) {
    // Bytes after the 4007 of a screen must be ignored rather than refused.
    std::string screen = ScreenFile("bytes after the image are not used");
    HeadlessPutFile("ENDSCN.SCN", screen);
    // Only the first line of the farewell file is shown.
    HeadlessPutFile("LAST.SHL", "Good night, lamplighter.\r\nThis second line is not shown.\r\n");
    // Recording frames lets the test see the screen as it stood while the viewer waited, not only
    // at the end.
    HeadlessRecordFrames(true);
    HeadlessScriptKeys("x");
    RunEnd end = Run();
    EXPECT_EQ(end.kind, RunEnd::EXITED);
    EXPECT_EQ(end.code, 0);

    // Every frame shown before the farewell, the one it waits on included, has the image's
    // own row 24 (frame rows are 80 characters and a LF).
    const std::vector<std::string>& frames = HeadlessFrames();
    // There must be at least one frame taken while waiting and the last one taken after the
    // farewell.
    ASSERT_GE(frames.size(), 2u);
    // The last frame is left out because it already holds the farewell. Row 24 of a frame starts
    // at 23 * 81, and in the file at 7 + 23 * 80 * 2.
    for (size_t f = 0; f + 1 < frames.size(); ++f)
        for (int x = 1; x <= 80; ++x)
            EXPECT_EQ(frames[f][23 * 81 + x - 1], screen[7 + (23 * 80 + x - 1) * 2]) << x;

    // Afterwards only row 24 has changed: the farewell line in light grey on black.
    ExpectImage(screen, 24);
    // The line is padded with blanks to all 80 columns: 24 characters plus 56 spaces.
    EXPECT_EQ(HeadlessRowText(24), "Good night, lamplighter." + std::string(56, ' '));
    for (int x = 1; x <= 80; ++x)
        EXPECT_EQ(HeadlessAttr(x, 24), 0x07) << x;
    // The cursor ends in column 1 of row 25, below the farewell.
    EXPECT_EQ(PcVideo().cursorX, 1);
    EXPECT_EQ(PcVideo().cursorY, 25);
    EXPECT_EQ(PcVideo().cursorShape, CURSOR_NORMAL);
    // Success writes nothing to standard output.
    EXPECT_EQ(HeadlessStdout(), "");
}

struct FarewellCase {
    const char* what;
    std::string file;
    std::string row;  ///< what row 24 shows from column 1
};

TEST_F(DemoViewer, FarewellLineEnds) {
    const std::string eighty(80, '=');
    // Each shorter row string ends with one blank past the text, where a line ending must not show
    // up as a character; the 80-character rows leave no column for it.
    for (const auto& c :
         std::vector<FarewellCase>{{"crlf", "Bye\r\n", "Bye "},
                                   {"lf", "Bye\nmore", "Bye "},
                                   {"cr", "Bye\rmore", "Bye "},
                                   {"no_line_end", "Bye", "Bye "},
                                   {"empty_line", "\r\n", "    "},
                                   {"full_row", eighty + "\r\n", eighty},
                                   {"full_row_no_line_end", eighty, eighty},
                                   {"code_page_437", "\xDB\xB0 \x01", "\xDB\xB0 \x01 "}}) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh headless machine, since the fixture's SetUp runs only once
        // for the whole loop.
        HeadlessReset();
        std::string screen = ScreenFile();
        HeadlessPutFile("ENDSCN.SCN", screen);
        HeadlessPutFile("LAST.SHL", c.file);
        HeadlessScriptKeys("x");
        RunEnd end = Run();
        EXPECT_EQ(end.code, 0);
        // Only as many columns as the case names are compared, starting at column 1.
        EXPECT_EQ(HeadlessRowText(24, 1, static_cast<int>(c.row.size())), c.row);
        ExpectImage(screen, 24);  // a full row must not scroll the screen
    }
}

TEST_F(DemoViewer, AnExtendedKeyIsTakenWhole) {
    HeadlessPutFile("ENDSCN.SCN", ScreenFile());
    HeadlessPutFile("LAST.SHL", "Bye\r\n");
    // A zero byte followed by a second byte; the one wait must consume both.
    HeadlessScriptKeys({0, 72});
    RunEnd end = Run();
    EXPECT_EQ(end.code, 0);
    // Neither byte is left in the script or in the PC's key queue, so nothing is left over for
    // whatever reads keys next.
    EXPECT_EQ(HeadlessScriptLeft(), 0);
    EXPECT_EQ(PcQueuedKeys(), 0);
}

struct FailCase {
    const char* what;
    std::vector<std::string> args;
    const char* last;  ///< LAST.SHL's content; null: no such file
    int screenBytes;   ///< bytes of ENDSCN.SCN; -1: no such file
    std::string message;
};
// gtest prints a case by its name with this, instead of dumping its bytes.
void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.what;
}

class DemoViewerFails : public ::testing::TestWithParam<FailCase> {
  protected:
    void SetUp() override { HeadlessReset(); }
    MemoryDir dir;
};

TEST_P(DemoViewerFails, WithAMessageOnACleanScreen) {
    const FailCase& c = GetParam();
    if (c.last != nullptr) HeadlessPutFile("LAST.SHL", c.last);
    if (c.screenBytes >= 0)
        HeadlessPutFile("ENDSCN.SCN", ScreenFile().substr(0, static_cast<size_t>(c.screenBytes)));
    // A non-default attribute is set beforehand, so the checks below show that the failure path
    // clears the screen in 0x07.
    ConSetAttr(0x4E);
    std::vector<const char*> argv{"START"};
    for (const auto& a : c.args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    HeadlessScriptKeys("x");
    RunEnd end = RunHeadless(
        [&]() -> int { EndScreenMain(static_cast<int>(argv.size() - 1), argv.data()); });
    EXPECT_EQ(end.kind, RunEnd::EXITED);
    // Every failure exits with code 1.
    EXPECT_EQ(end.code, 1);
    EXPECT_EQ(HeadlessStdout(), c.message);
    // One key was scripted, and it must still be unread when the viewer has ended.
    EXPECT_EQ(HeadlessScriptLeft(), 1) << "it waited for a key";
    // The first, middle and last rows are sampled; each must be blank, with light grey on black at
    // column 40.
    for (int y : {1, 12, 25}) {
        EXPECT_EQ(HeadlessRowText(y), std::string(80, ' '));
        EXPECT_EQ(HeadlessAttr(40, y), 0x07);
    }
    EXPECT_EQ(PcVideo().cursorShape, CURSOR_NORMAL);
}

const std::vector<std::string> ARGS{"LAST.SHL", "ENDSCN.SCN"};
// One character more than the 80 a row can hold.
const std::string LONG_LINE(81, 'x');

// Any argument count other than two gives the same usage line. File errors name the file as it was
// passed, as names_as_given shows with NOPE.SHL.
INSTANTIATE_TEST_SUITE_P(
    Cases, DemoViewerFails,
    ::testing::Values(
        FailCase{"no_arguments", {}, "Bye", 4007, "usage: LOADSCN.EXE LAST.SHL ENDSCN.SCN\r\n"},
        FailCase{"one_argument",
                 {"LAST.SHL"},
                 "Bye",
                 4007,
                 "usage: LOADSCN.EXE LAST.SHL ENDSCN.SCN\r\n"},
        FailCase{"three_arguments",
                 {"LAST.SHL", "ENDSCN.SCN", "X"},
                 "Bye",
                 4007,
                 "usage: LOADSCN.EXE LAST.SHL ENDSCN.SCN\r\n"},
        FailCase{"farewell_missing", ARGS, nullptr, 4007, "LOADSCN: LAST.SHL can't be read.\r\n"},
        FailCase{"farewell_empty", ARGS, "", 4007, "LOADSCN: LAST.SHL is empty.\r\n"},
        FailCase{"farewell_too_long", ARGS, LONG_LINE.c_str(), 4007,
                 "LOADSCN: LAST.SHL has a line longer than 80 characters.\r\n"},
        FailCase{"screen_missing", ARGS, "Bye", -1, "LOADSCN: ENDSCN.SCN can't be read.\r\n"},
        FailCase{"screen_empty", ARGS, "Bye", 0,
                 "LOADSCN: ENDSCN.SCN is too short for a screen: 0 bytes, 4007 needed.\r\n"},
        FailCase{"screen_one_short", ARGS, "Bye", 4006,
                 "LOADSCN: ENDSCN.SCN is too short for a screen: 4006 bytes, 4007 needed.\r\n"},
        FailCase{"names_as_given",
                 {"NOPE.SHL", "ENDSCN.SCN"},
                 "Bye",
                 4007,
                 "LOADSCN: NOPE.SHL can't be read.\r\n"}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(DemoEndFiles, FileNamesMatchWithoutRegardToCase) {
    HeadlessReset();
    MemoryDir dir;
    // The files are stored in lower case and asked for below in upper case.
    HeadlessPutFile("endscn.scn", ScreenFile());
    HeadlessPutFile("last.shl", "Bye");
    // SCREEN_BYTES holds the cells without the signature, so image[0] is the first cell's
    // character.
    uint8_t image[SCREEN_BYTES];
    std::string line;
    // An empty string returned means the read succeeded.
    EXPECT_EQ(ReadEndScreen("ENDSCN.SCN", image), "");
    EXPECT_EQ(ReadFarewell("LAST.SHL", line), "");
    EXPECT_EQ(line, "Bye");
    EXPECT_EQ(image[0], 'A');
    // The last byte is the attribute of cell 1999: 1999 % 0x70 is 95, so the value is 0x10 + 95 =
    // 0x6F.
    EXPECT_EQ(image[SCREEN_BYTES - 1], static_cast<uint8_t>(0x10 + 1999 % 0x70));
}

}  // namespace

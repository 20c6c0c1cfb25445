// The PC model: console semantics, far heap, command line, file names.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>

#include "machine/console.h"
#include "machine/dos_names.h"
#include "machine/headless.h"
#include "machine/pc.h"
#include "machine/printer.h"
#include "machine/system.h"
#include "support.h"

namespace {

class Machine : public ::testing::Test {
protected:
    void SetUp() override { HeadlessReset(); }
};

TEST_F(Machine, ConPrintWritesAtCursorInCurrentAttribute) {
    ConSetTextColor(COLOR_YELLOW);
    ConSetBackColor(COLOR_RED);
    ConGotoXY(10, 3);
    ConPrint("Page %d of %d", 2, 5);
    EXPECT_EQ(HeadlessRowText(3, 10, 20), "Page 2 of 5");
    for (int x = 10; x <= 20; ++x) EXPECT_EQ(HeadlessAttr(x, 3), 0x4E) << x;
    EXPECT_EQ(HeadlessAttr(21, 3), 0x07);
    EXPECT_EQ(PcVideo().cursorX, 21);
}

TEST_F(Machine, ColourSettersKeepTheOtherHalf) {
    ConSetAttr(0x71);
    ConSetTextColor(static_cast<PcColor>(0x80 | COLOR_LIGHTRED));  // blinking
    EXPECT_EQ(PcAttribute(), 0xFC);
    ConSetBackColor(COLOR_LIGHTRED);  // only the low three bits count
    EXPECT_EQ(PcAttribute(), 0xCC);
    ConSetTextColor(COLOR_GREEN);
    EXPECT_EQ(PcAttribute(), 0x42);
}

TEST_F(Machine, ConPrintWrapsAfterColumn80AndScrollsBelowRow25) {
    ConGotoXY(79, 1);
    ConPrint("abc");
    EXPECT_EQ(HeadlessChar(79, 1), 'a');
    EXPECT_EQ(HeadlessChar(80, 1), 'b');
    EXPECT_EQ(HeadlessChar(1, 2), 'c');

    ConGotoXY(1, 25);
    ConSetAttr(0x1F);
    ConPrint("bottom\r\nnext");
    // The screen moved up one row: "c" is now on row 1 and the new row 25 is blank in 0x1F.
    EXPECT_EQ(HeadlessChar(1, 1), 'c');
    EXPECT_EQ(HeadlessRowText(24, 1, 6), "bottom");
    EXPECT_EQ(HeadlessRowText(25, 1, 5), "next ");
    EXPECT_EQ(HeadlessAttr(80, 25), 0x1F);
}

TEST_F(Machine, ConPrintControls) {
    ConGotoXY(5, 5);
    ConPrint("ab\bc\a\nd\re");
    EXPECT_EQ(HeadlessRowText(5, 5, 7), "ac ");  // BS steps back, BEL writes nothing
    // LF moves down only; CR returns to column 1.
    EXPECT_EQ(HeadlessChar(7, 6), 'd');
    EXPECT_EQ(HeadlessChar(1, 6), 'e');
}

TEST_F(Machine, ConGotoXYIgnoresOffScreenPositions) {
    ConGotoXY(7, 8);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 1}, {81, 1}, {1, 0}, {1, 26}, {-5, 30}}) {
        ConGotoXY(x, y);
        EXPECT_EQ(PcVideo().cursorX, 7);
        EXPECT_EQ(PcVideo().cursorY, 8);
    }
    ConGotoXY(80, 25);
    EXPECT_EQ(PcVideo().cursorX, 80);
}

TEST_F(Machine, ClearUsesCurrentAttributeAndHomesCursor) {
    ConGotoXY(40, 12);
    ConSetAttr(0x4F);
    ConClear();
    EXPECT_EQ(HeadlessAttr(1, 1), 0x4F);
    EXPECT_EQ(HeadlessAttr(80, 25), 0x4F);
    EXPECT_EQ(HeadlessChar(80, 25), ' ');
    EXPECT_EQ(PcVideo().cursorX, 1);
    EXPECT_EQ(PcVideo().cursorY, 1);
}

TEST_F(Machine, WriteScreenCopiesCellsFromTopLeft) {
    std::string cells = "A\x1e" "B\x2f";
    ConWriteScreen(cells.data(), 4);
    EXPECT_EQ(HeadlessChar(1, 1), 'A');
    EXPECT_EQ(HeadlessAttr(1, 1), 0x1E);
    EXPECT_EQ(HeadlessChar(2, 1), 'B');
    EXPECT_EQ(HeadlessAttr(3, 1), 0x07);
}

// The backdrop is the screen as last set whole: what is written over it later is not part of it.
TEST_F(Machine, BackdropIsTheLastWholeScreen) {
    const auto backdropCell = [](int x, int y) {
        const uint8_t* cell = &PcVideo().backdrop[((y - 1) * SCREEN_COLS + x - 1) * 2];
        return std::pair<int, int>(cell[0], cell[1]);
    };
    std::string image(SCREEN_BYTES, '\0');
    for (int i = 0; i < SCREEN_BYTES; i += 2) image.replace(i, 2, "\xfa\x19");
    ConWriteScreen(image.data(), SCREEN_BYTES);
    ConGotoXY(5, 3);
    ConPrint("Page 1");
    EXPECT_EQ(HeadlessChar(5, 3), 'P');
    EXPECT_EQ(backdropCell(5, 3), std::make_pair(0xfa, 0x19));
    EXPECT_EQ(backdropCell(80, 25), std::make_pair(0xfa, 0x19));

    // A partial image: the screen it leaves, the earlier writing included.
    ConWriteScreen("A\x1e", 2);
    EXPECT_EQ(backdropCell(1, 1), std::make_pair('A' + 0, 0x1e));
    EXPECT_EQ(backdropCell(5, 3), std::make_pair('P' + 0, 0x07));

    ConSetAttr(0x4F);
    ConClear();
    ConPrint("SHELL ERROR");
    EXPECT_EQ(backdropCell(1, 1), std::make_pair(' ' + 0, 0x4f));
    EXPECT_EQ(backdropCell(80, 25), std::make_pair(' ' + 0, 0x4f));
}

TEST_F(Machine, KeyQueueAndScript) {
    HeadlessTypeAhead({'1', 0, 72});
    HeadlessScriptKeys("x");
    EXPECT_TRUE(KeyPressed());
    EXPECT_EQ(KeyGet(), '1');
    EXPECT_EQ(KeyGet(), 0);
    EXPECT_EQ(KeyGet(), 72);
    EXPECT_FALSE(KeyPressed());  // a scripted key arrives only when the program waits
    EXPECT_EQ(KeyGet(), 'x');
    EXPECT_THROW(KeyGet(), HeadlessKeysExhausted);
}

TEST_F(Machine, FarHeapCountsExactly) {
    HeadlessReset(1000);
    EXPECT_EQ(FarCoreLeft(), 1000u);
    EXPECT_EQ(FarAlloc(0), nullptr);
    uint8_t* a = FarAlloc(600);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(FarCoreLeft(), 400u);
    EXPECT_EQ(FarAlloc(401), nullptr);
    uint8_t* b = FarAlloc(400);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(FarCoreLeft(), 0u);
    FarFree(a);
    EXPECT_EQ(FarCoreLeft(), 600u);
    FarFree(nullptr);
    HeadlessReset();
    EXPECT_EQ(FarCoreLeft(), FAR_HEAP_DEFAULT);
}

TEST_F(Machine, StdPrintWritesLfAsCrLf) {
    StdPrint("a\nb%s\n", "c");
    EXPECT_EQ(HeadlessStdout(), "a\r\nbc\r\n");
}

TEST_F(Machine, StdPrintOnTheConsoleGoesIntoVideoMemory) {
    HeadlessSetStdoutIsConsole(true);
    StdPrint("one\ntwo");
    EXPECT_EQ(HeadlessStdout(), "");
    EXPECT_EQ(HeadlessRowText(1, 1, 3), "one");
    EXPECT_EQ(HeadlessRowText(2, 1, 3), "two");
}

struct DosNameCase {
    const char* name;
    std::vector<std::string> entries;
    std::string picked;  ///< "" when the name stands for no entry
};

TEST(DosNames, ExactNameWinsElseTheOneCaseBlindMatch) {
    const std::vector<std::string> set{"menu.shl", "Both.shl", "BOTH.SHL", "twin.shl", "TWIN.shl", "MENU.SHL.BAK"};
    for (const auto& c : std::vector<DosNameCase>{
             {"MENU.SHL", set, "menu.shl"},
             {"menu.shl", set, "menu.shl"},
             {"BOTH.SHL", set, "BOTH.SHL"},   // the exact name, although another matches too
             {"both.shl", set, ""},           // two candidates and neither exact: none
             {"Twin.SHL", set, ""},
             {"MENU.SH", set, ""},            // no prefix matches
             {"absent", set, ""},
             {"QUICK.SHL", {}, ""},
             {"A[1]~.SHL", {"a[1]~.shl"}, "a[1]~.shl"},  // only the letters A-Z have a case
             {"\xC4.SHL", {"\xE4.SHL"}, ""},            // bytes above 127 compare exactly
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PickDosName(c.name, c.entries), c.picked);
    }
    EXPECT_EQ(DosNameMatches("BOTH.SHL", set), (std::vector<std::string>{"Both.shl", "BOTH.SHL"}));
}

TEST_F(Machine, FilesOpenByTheirDosNames) {
    MemoryDir dir;
    HeadlessPutFile("menu.shl", "lower");
    HeadlessPutFile("BOTH.SHL", "two");
    HeadlessPutFile("both.shl", "one");
    EXPECT_EQ(PcResolveName("MENU.SHL"), "menu.shl");
    EXPECT_EQ(PcResolveName("Both.Shl"), "");
    int f = FileOpenRead("MENU.SHL");
    ASSERT_GE(f, 0);
    EXPECT_EQ(FileLength(f), 5u);
    char bytes[8] = {};
    EXPECT_EQ(FileRead(f, bytes, 3), 3);
    EXPECT_EQ(FileRead(f, bytes + 3, 8), 2);
    EXPECT_EQ(FileRead(f, bytes, 8), 0);
    EXPECT_STREQ(bytes, "lower");
    FileClose(f);
    ASSERT_EQ(lastFileErrno, 0);  // the reset cleared it, and no read has failed yet
    EXPECT_EQ(FileRead(f, bytes, 1), -1);  // closed
    EXPECT_EQ(lastFileErrno, EBADF);
    EXPECT_EQ(FileOpenRead("Both.Shl"), -1);
    EXPECT_EQ(lastFileErrno, EBADF);  // a name that opens nothing is no read error
    EXPECT_EQ(HeadlessFileLookups(), (std::vector<std::string>{"MENU.SHL", "Both.Shl", "MENU.SHL", "Both.Shl"}));
}

TEST_F(Machine, ReadsMoveAtMost65535Bytes) {
    MemoryDir dir;
    HeadlessPutFile("BIG.SHL", std::string(70000, 'x'));
    int f = FileOpenRead("BIG.SHL");
    std::vector<char> buffer(70000);
    EXPECT_EQ(FileRead(f, buffer.data(), 70000), 65535);
    EXPECT_EQ(FileRead(f, buffer.data(), 70000), 70000 - 65535);
    FileClose(f);
}

TEST_F(Machine, ExecPassesTheProgramPathAndEveryArgument) {
    MemoryDir dir;
    HeadlessPutFile("game.exe", "#!/bin/sh\n");
    const std::string wide(5000, 'w');
    const char* argv[] = {"START", "A", "", "B", wide.c_str(), nullptr};
    RunEnd end = RunHeadless([&] { return ExecProgram("GAME.EXE", argv); });
    ASSERT_EQ(end.kind, RunEnd::EXECED);
    EXPECT_EQ(end.exec.path, "game.exe");
    EXPECT_EQ(end.exec.argv, (std::vector<std::string>{"game.exe", "A", "", "B", wide}));
}

TEST_F(Machine, ExecFailsForMissingProgramsAndPaths) {
    MemoryDir dir;
    const char* argv[] = {"START", nullptr};
    EXPECT_EQ(ExecProgram("NONE.EXE", argv), -1);
    EXPECT_EQ(ExecProgram("/bin/sh", argv), -1);
    EXPECT_TRUE(HeadlessExecCalls().empty());
}

}  // namespace

namespace {

/// A print job on a printer with trouble: what PrinterJobEnd says, and what the printer got.
struct JobCase {
    const char* what;
    HeadlessPrinterTrouble trouble;
    int bytes;         ///< for the trouble
    bool begins;       ///< PrinterJobBegin's answer
    bool whole;        ///< PrinterJobEnd's answer
    std::string took;  ///< the bytes the printer took
};

class PrintJobs : public ::testing::TestWithParam<JobCase> {
protected:
    void SetUp() override { HeadlessReset(); }
};

TEST_P(PrintJobs, EndWholeOnlyWhenEveryByteWasTakenAndTheJobAccepted) {
    const JobCase& c = GetParam();
    HeadlessSetPrinterTrouble(c.trouble, c.bytes);
    EXPECT_EQ(PrinterJobBegin(), c.begins);
    PrinterWrite("abcd", 4);
    EXPECT_EQ(PrinterJobEnd(), c.whole);
    EXPECT_EQ(HeadlessPrinterBytes(), c.took);
    // What was left waiting is dropped with its job: the next job starts afresh and is whole.
    EXPECT_TRUE(PrinterJobBegin());
    PrinterWrite("xy", 2);
    EXPECT_TRUE(PrinterJobEnd());
    EXPECT_EQ(HeadlessPrinterBytes(), c.took + "xy");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintJobs,
    ::testing::Values(JobCase{"fine", HEADLESS_PRINTER_FINE, 0, true, true, "abcd"},
                      JobCase{"stalled_with_bytes_waiting", HEADLESS_PRINTER_STALLS, 2, true, false, "ab"},
                      JobCase{"write_failed", HEADLESS_PRINTER_FAILS, 1, true, false, "a"},
                      JobCase{"taken_whole_but_rejected", HEADLESS_PRINTER_REJECTS_JOB, 0, true, false, "abcd"},
                      JobCase{"refused_at_its_begin", HEADLESS_PRINTER_REFUSES_JOB, 0, false, false, ""}),
    [](const auto& param) { return std::string(param.param.what); });

}  // namespace

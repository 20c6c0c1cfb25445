// The print dialogue driven through the whole shell: its screens in order, the printer check
// and the problem screen, the banner cell by cell, the one print job and Esc while printing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/headless.h"
#include "screen_check.h"
#include "shell/print_dialogue.h"
#include "shell/shell_data.h"
#include "support.h"

namespace {

constexpr int ESC = 27;
constexpr int ENTER = 13;

const std::string CRLF = "\r\n";
const std::string SEPARATOR = "      " + std::string(68, '-') + "\r\n";
const std::string HEADING = CRLF + CRLF + SEPARATOR;
const std::string FF = "\f";
const std::string SAME_SHEET = CRLF + CRLF + CRLF + CRLF + CRLF + CRLF + SEPARATOR;

std::string Line(const std::string& text) { return "     " + text + CRLF; }

// What each document of the set prints: the menu's centred heading ("MENU " is 5 wide, so it
// starts at (71 - 5) / 2 + 5 = 38), then the others in the manual's order.
const std::string MENU_PRINTED = HEADING + std::string(38, ' ') + "MENU " + CRLF + FF;
const std::string QUICK_PRINTED = HEADING + Line("Quick start ") + FF;
const std::string INSTRUCT_PRINTED = HEADING + Line("Instructions ") + SAME_SHEET + Line("Part two ") + FF;
const std::string PRODUCTS_PRINTED = HEADING + Line("Products ") + FF;
const std::string MANUAL_PRINTED = MENU_PRINTED + QUICK_PRINTED + INSTRUCT_PRINTED + PRODUCTS_PRINTED;
const std::string ORDER_PRINTED = HEADING + Line("Order form ") + FF;

/// Which screen a recorded frame shows, by the text that only that screen has.
std::string ScreenOf(const std::string& frame) {
    static const std::vector<std::pair<const char*, const char*>> MARKS = {
        {"PRINTING OPTIONS", "options"},
        {"You have chosen to print out this Manual.", "confirm manual"},
        {"You have chosen to print the Order Form.", "confirm order"},
        {"There seems to be a problem", "problem"},
        {"Printing User's Manual.", "banner"},
        {"PRINTING IS DONE.", "done"},
        {"Press number to select", "menu"},
        {"TAMARIND PUBLISHING", "title"}};
    for (const auto& [mark, name] : MARKS)
        if (frame.find(mark) != std::string::npos) return name;
    return "other";
}

/// The screens shown, in order, each once for as long as it stays up.
std::vector<std::string> ScreensShown() {
    std::vector<std::string> seen;
    for (const auto& frame : HeadlessFrames()) {
        std::string name = ScreenOf(frame);
        if (seen.empty() || seen.back() != name) seen.push_back(name);
    }
    return seen;
}

class PrintDialogueRun : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        WriteResourceSet("^CEMENU\r\n^EP\r\n");
        HeadlessPutFile("QUICK.SHL", "Quick^FG4 start\r\n^EP\r\n");
        HeadlessPutFile("INSTRUCT.SHL", "Instructions\r\n^EP\r\nPart two\r\n^EP\r\n");
        HeadlessPutFile("PRODUCTS.SHL", "Products\r\n^EP\r\n");
        HeadlessPutFile("ORDER.SHL", "Order form\r\n^EP\r\n");
        HeadlessRecordFrames(true);
    }
    /// Runs the shell until the keys run out (the menu waits again at the end).
    void Run(std::initializer_list<int> keys) {
        HeadlessScriptKeys(keys);
        RunEnd end = RunShell({});
        ASSERT_EQ(end.kind, RunEnd::KEYS_EXHAUSTED) << HeadlessStdout();
    }
    MemoryDir dir;
};

TEST_F(PrintDialogueRun, EscOnTheOptionsPrintsNothing) {
    Run({'4', 'x', '3', 0, 72, ENTER, ESC});  // keys other than 1, 2 and Esc do nothing
    EXPECT_EQ(ScreensShown(), (std::vector<std::string>{"title", "menu", "options", "menu"}));
    EXPECT_TRUE(HeadlessPrinterBytes().empty());
    EXPECT_TRUE(HeadlessPrinterJobs().empty());
    EXPECT_EQ(HeadlessPrinterStatusReads(), 0);
}

TEST_F(PrintDialogueRun, EscOnAConfirmationScreenPrintsNothing) {
    Run({'4', '1', ESC, '4', '2', ESC});
    EXPECT_EQ(ScreensShown(),
              (std::vector<std::string>{"title", "menu", "options", "confirm manual", "menu", "options", "confirm order", "menu"}));
    EXPECT_TRUE(HeadlessPrinterBytes().empty());
    EXPECT_TRUE(HeadlessPrinterJobs().empty());
    EXPECT_EQ(HeadlessPrinterStatusReads(), 0);
}

TEST_F(PrintDialogueRun, TheManualPrintsAsOneJobUnderTheBanner) {
    Run({'4', '1', ENTER, 'k'});
    EXPECT_EQ(ScreensShown(),
              (std::vector<std::string>{"title", "menu", "options", "confirm manual", "banner", "done", "menu"}));
    EXPECT_EQ(HeadlessPrinterBytes(), MANUAL_PRINTED);
    EXPECT_EQ(HeadlessPrinterJobs(), (std::vector<std::string>{"begin", "end"}));

    // The banner stands on the bare background, written outside any window, for as long as
    // printing runs (every poll of the keyboard shows the screen).
    const std::string banner = ExpectedScreen()
                                   .Put(30, 12, "Printing User's Manual.", 0x71)
                                   .Put(31, 22, "Press ESC to abort", 0x74)
                                   .Dump();
    int printingFrames = 0;
    for (const auto& frame : HeadlessFrames()) {
        if (ScreenOf(frame) != "banner") continue;
        ++printingFrames;
        EXPECT_EQ(frame, banner);
    }
    EXPECT_GE(printingFrames, 4);  // at least one poll in each of the four documents
}

TEST_F(PrintDialogueRun, TheOrderFormPrintsUnderItsConfirmationScreen) {
    Run({'4', '2', ENTER, ESC});  // Esc on the done screen returns like any other key
    EXPECT_EQ(ScreensShown(), (std::vector<std::string>{"title", "menu", "options", "confirm order", "done", "menu"}));
    EXPECT_EQ(HeadlessPrinterBytes(), ORDER_PRINTED);
    EXPECT_EQ(HeadlessPrinterJobs(), (std::vector<std::string>{"begin", "end"}));
}

TEST_F(PrintDialogueRun, TheProblemScreenRepeatsUntilThePrinterIsReady) {
    // Off, then ready but with the acknowledge bit set, then ready.
    HeadlessSetPrinterStatuses({0x00, 0xD0, 0x90});
    // On the problem screen Esc leads back to the confirmation like Enter.
    Run({'4', '1', ENTER, ESC, ENTER, ENTER, ENTER, 'k'});
    EXPECT_EQ(ScreensShown(), (std::vector<std::string>{"title", "menu", "options", "confirm manual", "problem", "confirm manual",
                                                         "problem", "confirm manual", "banner", "done", "menu"}));
    EXPECT_EQ(HeadlessPrinterStatusReads(), 3);
    EXPECT_EQ(HeadlessPrinterBytes(), MANUAL_PRINTED);
    EXPECT_EQ(HeadlessPrinterJobs(), (std::vector<std::string>{"begin", "end"}));
}

TEST_F(PrintDialogueRun, TheProblemScreenCellByCell) {
    HeadlessSetPrinterStatus(0x10);  // selected but busy
    Run({'4', '2', ENTER, ENTER, ESC});
    EXPECT_EQ(ScreensShown(),
              (std::vector<std::string>{"title", "menu", "options", "confirm order", "problem", "confirm order", "menu"}));
    EXPECT_TRUE(HeadlessPrinterBytes().empty());
    EXPECT_TRUE(HeadlessPrinterJobs().empty());
    // Three centred lines, white on red, each with the space before its run.
    const std::string problem = ExpectedScreen()
                                    .Put(26, 10, "  There seems to be a problem ", 0x4F)
                                    .Put(29, 12, "  starting the printer ", 0x4F)
                                    .Put(21, 14, "  Please check again, then press ENTER. ", 0x4F)
                                    .Dump();
    int problemFrames = 0;
    for (const auto& frame : HeadlessFrames()) {
        if (ScreenOf(frame) != "problem") continue;
        ++problemFrames;
        EXPECT_EQ(frame, problem);
    }
    EXPECT_GE(problemFrames, 1);
}

TEST_F(PrintDialogueRun, EscDuringTheSecondDocumentStopsTheJob) {
    // Polls while the menu document prints: ^CE, its run, ^EP. Then the quick-start's first
    // run, and Esc at its ^FG4.
    HeadlessKeyAtPoll(5, ESC);
    Run({'4', '1', ENTER});
    EXPECT_EQ(ScreensShown(), (std::vector<std::string>{"title", "menu", "options", "confirm manual", "banner", "menu"}));
    // "Quick" was placed on its line but never printed; no form feed follows.
    EXPECT_EQ(HeadlessPrinterBytes(), MENU_PRINTED + HEADING);
    EXPECT_EQ(HeadlessPrinterJobs(), (std::vector<std::string>{"begin", "end"}));
    // The instructions were never prepared for printing: their line ends are as loaded.
    const uint8_t* instruct = shellData.data[RES_INSTRUCT];
    EXPECT_EQ(std::memcmp(instruct, "Instructions\r\n", 14), 0);
}

TEST_F(PrintDialogueRun, KeysWhilePrintingAreSwallowed) {
    HeadlessKeyAtPoll(1, 'x');
    HeadlessKeyAtPoll(4, ENTER);
    Run({'4', '1', ENTER, 'k'});
    EXPECT_EQ(HeadlessPrinterBytes(), MANUAL_PRINTED);
    EXPECT_EQ(ScreensShown().back(), "menu");
}

// A job that does not arrive whole is never reported done: the problem screen comes up, from
// which the user can print again.
struct FailedJobCase {
    const char* what;
    HeadlessPrinterTrouble trouble;
    int bytes;                      ///< the trouble's byte count
    int taken;                      ///< bytes of the failed job that the printer took
    std::vector<std::string> jobs;  ///< the failed job's entries, then the job printed again
};

class FailedOrderForm : public PrintDialogueRun, public ::testing::WithParamInterface<FailedJobCase> {};

TEST_P(FailedOrderForm, GivesTheProblemScreenAndCanBePrintedAgain) {
    const FailedJobCase& c = GetParam();
    HeadlessSetPrinterTrouble(c.trouble, c.bytes);
    // Enter on the problem screen leads back to the confirmation; Enter there prints again.
    Run({'4', '2', ENTER, ENTER, ENTER, 'k'});
    EXPECT_EQ(ScreensShown(), (std::vector<std::string>{"title", "menu", "options", "confirm order", "problem",
                                                         "confirm order", "done", "menu"}));
    EXPECT_EQ(HeadlessPrinterBytes(), ORDER_PRINTED.substr(0, static_cast<size_t>(c.taken)) + ORDER_PRINTED);
    EXPECT_EQ(HeadlessPrinterJobs(), c.jobs);
    EXPECT_EQ(HeadlessPrinterStatusReads(), 2);
}

const std::vector<std::string> FAILED_THEN_PRINTED = {"begin", "end", "begin", "end"};
const int ORDER_BYTES = static_cast<int>(ORDER_PRINTED.size());

INSTANTIATE_TEST_SUITE_P(
    Troubles, FailedOrderForm,
    ::testing::Values(
        FailedJobCase{"job_refused", HEADLESS_PRINTER_REFUSES_JOB, 0, 0, {"refused", "begin", "end"}},
        FailedJobCase{"fails_at_the_first_byte", HEADLESS_PRINTER_FAILS, 0, 0, FAILED_THEN_PRINTED},
        FailedJobCase{"fails_within_a_line", HEADLESS_PRINTER_FAILS, 90, 90, FAILED_THEN_PRINTED},
        FailedJobCase{"fails_at_the_last_byte", HEADLESS_PRINTER_FAILS, ORDER_BYTES - 1, ORDER_BYTES - 1,
                      FAILED_THEN_PRINTED},
        FailedJobCase{"job_rejected_at_its_end", HEADLESS_PRINTER_REJECTS_JOB, 0, ORDER_BYTES, FAILED_THEN_PRINTED}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST_F(PrintDialogueRun, AManualThatFailsInItsSecondDocumentIsNotPrintedOn) {
    const int taken = static_cast<int>(MENU_PRINTED.size()) + 8;
    HeadlessSetPrinterTrouble(HEADLESS_PRINTER_FAILS, taken);
    Run({'4', '1', ENTER, ENTER, ENTER, 'k'});
    EXPECT_EQ(ScreensShown(), (std::vector<std::string>{"title", "menu", "options", "confirm manual", "banner", "problem",
                                                         "confirm manual", "banner", "done", "menu"}));
    EXPECT_EQ(HeadlessPrinterBytes(), MANUAL_PRINTED.substr(0, static_cast<size_t>(taken)) + MANUAL_PRINTED);
    EXPECT_EQ(HeadlessPrinterJobs(), FAILED_THEN_PRINTED);
}

TEST_F(PrintDialogueRun, EscStopsAJobWhosePrinterTakesNothing) {
    HeadlessSetPrinterTrouble(HEADLESS_PRINTER_STALLS, 90);
    // While the printer takes nothing, 'x' is swallowed and Esc stops the job: back to the
    // menu, with neither the done screen nor the problem screen.
    Run({'4', '2', ENTER, 'x', ESC});
    EXPECT_EQ(ScreensShown(), (std::vector<std::string>{"title", "menu", "options", "confirm order", "menu"}));
    EXPECT_EQ(HeadlessPrinterBytes(), ORDER_PRINTED.substr(0, 90));
    EXPECT_EQ(HeadlessPrinterJobs(), (std::vector<std::string>{"begin", "end"}));
}

struct ReadyCase {
    uint8_t status;
    int ready;
};

class PrinterReadiness : public ::testing::TestWithParam<ReadyCase> {};

TEST_P(PrinterReadiness, OnlyExactly0x90IsReady) {
    HeadlessReset();
    HeadlessSetPrinterStatus(GetParam().status);
    EXPECT_EQ(PrinterReady(), GetParam().ready);
}

INSTANTIATE_TEST_SUITE_P(Statuses, PrinterReadiness,
                         ::testing::Values(ReadyCase{0x90, 1},   // not busy, selected
                                           ReadyCase{0xD0, 0},   // acknowledge set as well
                                           ReadyCase{0x10, 0},   // busy
                                           ReadyCase{0x80, 0},   // not selected
                                           ReadyCase{0xB0, 0},   // out of paper
                                           ReadyCase{0x98, 0},   // I/O error
                                           ReadyCase{0x91, 0},   // time-out
                                           ReadyCase{0x00, 0}));

}  // namespace

// The printer output, byte for byte: the heading, lines laid out by the screen's rules, page
// ends with separator lines and form feeds, the end of printing, Esc and the fatal run length.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/headless.h"
#include "machine/pc.h"
#include "present/presenter_state.h"
#include "present/text_printer.h"
#include "support.h"

namespace {

constexpr int ESC = 27;

const std::string CRLF = "\r\n";
const std::string SEPARATOR = "      " + std::string(68, '-') + "\r\n";
const std::string HEADING = CRLF + CRLF + SEPARATOR;
const std::string FF = "\f";
/// Between the two pages of one sheet.
const std::string SAME_SHEET = CRLF + CRLF + CRLF + CRLF + CRLF + CRLF + SEPARATOR;
/// After the second page of a sheet.
const std::string NEXT_SHEET = FF + CRLF + CRLF + SEPARATOR;

std::string Spaces(int n) { return std::string(static_cast<size_t>(n), ' '); }
/// A printed line whose text starts at the window's left column (left 5).
std::string Line(const std::string& text) { return Spaces(5) + text + CRLF; }

class Printer : public ::testing::Test {
protected:
    void SetUp() override { HeadlessReset(); }

    /// Prepares text as the driver does: its own buffer of the text and the NUL, the standard
    /// window (left 5, right 75 unless given), indexed.
    void Load(const std::string& text, int left = 5, int right = 75) {
        buffer.assign(text.size() + 1, 0);
        std::memcpy(buffer.data(), text.data(), text.size());
        state = PresenterState{};
        state.text = buffer.data();
        state.pages[0] = buffer.data();
        state.left = static_cast<int16_t>(left);
        state.top = 3;
        state.right = static_cast<int16_t>(right);
        state.bottom = 22;
        IndexPages(&state);
    }
    RunEnd Print() {
        return RunHeadless([&] { return TextPrinter(&state); });
    }
    RunEnd Print(const std::string& text) {
        Load(text);
        return Print();
    }

    std::vector<uint8_t> buffer;
    PresenterState state{};
};

struct PrintCase {
    const char* what;
    std::string text;      ///< the document as its file holds it, less the byte the NUL replaces
    std::string expected;  ///< every byte the printer receives
};

class PrintedBytes : public Printer, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(PrintedBytes, AreExactlyThese) {
    RunEnd end = Print(GetParam().text);
    ASSERT_EQ(end.kind, RunEnd::RETURNED);
    EXPECT_EQ(end.code, PRINT_DONE);
    EXPECT_EQ(HeadlessPrinterBytes(), GetParam().expected);
}

const std::string PARAGRAPH =
    "Printing follows the screen: the same left column, the same right edge, the same word wrap "
    "and the same centring, so that what the reader sees on paper is what the screen showed.";
const std::string LONG_WORD(80, 'x');
const std::string FULL_ROW(70, 'f');  // exactly the window's width, left 5 to right 75

INSTANTIATE_TEST_SUITE_P(
    Cases, PrintedBytes,
    ::testing::Values(
        // Pages and sheets.
        PrintCase{"one_page", "Hello\r\n^EP\r", HEADING + Line("Hello ") + FF},
        PrintCase{"two_pages", "Page one\r\n^EP\r\nPage two\r\n^EP\r",
                  HEADING + Line("Page one ") + SAME_SHEET + Line("Page two ") + FF},
        PrintCase{"three_pages", "One\r\n^EP\r\nTwo\r\n^EP\r\nThree\r\n^EP\r",
                  HEADING + Line("One ") + SAME_SHEET + Line("Two ") + NEXT_SHEET + Line("Three ") + FF},
        PrintCase{"four_pages", "1\r\n^EP\r\n2\r\n^EP\r\n3\r\n^EP\r\n4\r\n^EP\r",
                  HEADING + Line("1 ") + SAME_SHEET + Line("2 ") + NEXT_SHEET + Line("3 ") + SAME_SHEET +
                      Line("4 ") + FF},
        PrintCase{"text_after_the_last_page_end_is_not_printed", "Page\r\n^EP\r\nAfterwards\r\n",
                  HEADING + Line("Page ") + FF},
        // Lines as a document file has them.
        PrintCase{"file_lines", "^FG4\r\nTitle\r\n\r\n^FG0\r\nBody\r\n^EP\r",
                  HEADING + Line("Title ") + CRLF + Line("Body ") + FF},
        PrintCase{"page_end_alone_on_its_line", "A\r\n^EP\r\nB\r\n^EP\r",
                  HEADING + Line("A ") + SAME_SHEET + Line("B ") + FF},
        PrintCase{"built_in_line_ends_keep_code_lines", "^FG4\nA\n^EP",
                  HEADING + CRLF + Line("A") + FF},
        // Word wrap at the right edge.
        PrintCase{"wrapped_paragraph", PARAGRAPH + "\r\n^EP\r",
                  HEADING + Line("Printing follows the screen: the same left column, the same right") +
                      Line("edge, the same word wrap and the same centring, so that what the") +
                      Line("reader sees on paper is what the screen showed. ") + FF},
        PrintCase{"word_longer_than_the_line", LONG_WORD + "\r\n^EP\r",
                  HEADING + Line(std::string(70, 'x')) + Line(std::string(10, 'x') + " ") + FF},
        PrintCase{"a_full_row_then_the_line_end", FULL_ROW + "\r\n^EP\r", HEADING + Line(FULL_ROW) + CRLF + FF},
        PrintCase{"a_full_row_with_built_in_line_end", FULL_ROW + "\n^EP", HEADING + Line(FULL_ROW) + FF},
        PrintCase{"only_one_space_dropped_at_a_break", FULL_ROW + "  next\r\n^EP\r",
                  HEADING + Line(FULL_ROW) + Line(" next ") + FF},
        PrintCase{"break_only_within_the_run_at_the_edge", "ab cd^FG4" + std::string(70, 'x') + "\r\n^EP\r",
                  HEADING + Line("ab cd" + std::string(65, 'x')) + Line("xxxxx ") + FF},
        PrintCase{"full_row_before_a_code_breaks_at_its_last_space",
                  std::string(30, 'a') + " " + std::string(39, 'b') + "^FG4c\r\n^EP\r",
                  HEADING + Line(std::string(30, 'a')) + Line(std::string(39, 'b') + "c ") + FF},
        // Centring.
        PrintCase{"centred_heading", "^CEPrinted manual\r\nBody\r\n^EP\r",
                  HEADING + Spaces(33) + "Printed manual " + CRLF + Line("Body ") + FF},
        PrintCase{"centred_heading_with_colours", "^CE^FG4Printed^FG0 manual\r\n^EP\r",
                  HEADING + Spaces(33) + "Printed manual " + CRLF + FF},
        PrintCase{"centred_line_wider_than_the_window", "^CE" + std::string(80, 'y') + "\r\n^EP\r",
                  HEADING + Line(std::string(70, 'y')) + Line(std::string(10, 'y') + " ") + FF},
        // A centred line that ends with its page keeps centring on the next page, which
        // starts left columns further right. The measure runs on past ^EP up to the LF:
        // "TitleNext" is 9 wide.
        PrintCase{"centring_carries_over_a_page_end", "^CETitle^EPNext\nLine\n^EP",
                  HEADING + Spaces(36) + "Title" + CRLF + SAME_SHEET + Spaces(10) + "Next" + CRLF +
                      Line("Line") + FF},
        // Tabs.
        PrintCase{"tab_gap_prints_as_spaces", "Name:^TB5Value\r\n^EP\r",
                  HEADING + Line("Name:" + Spaces(5) + "Value ") + FF},
        PrintCase{"tab_to_the_right_edge_ends_the_line", "Start^TBF^TBF^TBF^TBF^TB5End\r\n^EP\r",
                  HEADING + Line("Start") + Line("End ") + FF},
        PrintCase{"tab_past_the_right_edge_ends_the_line", "Start^TBF^TBF^TBF^TBF^TBFEnd\r\n^EP\r",
                  HEADING + Line("Start") + Line("End ") + FF},
        PrintCase{"tab_to_one_before_the_edge_leaves_one_column", "Start^TBF^TBF^TBF^TBF^TB4End\r\n^EP\r",
                  HEADING + Line("Start" + Spaces(64) + "E") + Line("nd ") + FF},
        // The end of printing.
        PrintCase{"text_before_the_page_end", "Last words^EP", HEADING + Line("Last words") + FF},
        PrintCase{"text_before_xx", "One\r\n^EP\r\nFinal^XX\r\nNever\r\n^EP\r",
                  HEADING + Line("One ") + SAME_SHEET + Line("Final")},
        PrintCase{"xx_alone_prints_nothing_more", "One\r\n^XX\r\n^EP\r", HEADING + Line("One ")},
        // Text is never a format.
        PrintCase{"percent_sign", "100% sure %s %d %n\r\n^EP\r", HEADING + Line("100% sure %s %d %n ") + FF}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

// Texts that break the markup's rules still print what they hold and never read past the NUL.
INSTANTIATE_TEST_SUITE_P(
    Unended, PrintedBytes,
    ::testing::Values(PrintCase{"no_page_end_and_no_xx", "No page end\r\n", HEADING + Line("No page end ")},
                      PrintCase{"nul_within_a_line", "Cut short", HEADING + Line("Cut short")},
                      PrintCase{"nul_within_the_letters", "Text^F", HEADING + Line("Text")},
                      PrintCase{"nul_where_the_argument_stands", "Text^FG", HEADING + Line("Text")},
                      PrintCase{"nul_within_three_arguments", "Text^GX1", HEADING + Line("Text")},
                      PrintCase{"pages_counted_but_not_reached", "^FG^EPabc", HEADING + Line("EPabc")}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST_F(Printer, APageEndThatThePageIndexMissedEndsTheDocument) {
    // The indexer reads "^^E" where the reader takes the GX arguments "12^", so the reader
    // meets a page end in a text that has none in its page index. No stale page start is used.
    Load("One^GX12^^EPtwo\r\n");
    ASSERT_EQ(state.numPages, 0);
    state.pages[1] = nullptr;
    RunEnd end = Print();
    ASSERT_EQ(end.kind, RunEnd::RETURNED);
    EXPECT_EQ(end.code, PRINT_DONE);
    EXPECT_EQ(HeadlessPrinterBytes(), HEADING + Line("One") + FF);
}

TEST_F(Printer, EscStopsInTheMiddleOfALine) {
    Load("First line\r\nSecond^FG4 half\r\n^EP\r\nNext page\r\n^EP\r");
    // Poll 1 comes before the first run, 2 before "Second", 3 before ^FG4.
    HeadlessKeyAtPoll(3, ESC);
    RunEnd end = Print();
    ASSERT_EQ(end.kind, RunEnd::RETURNED);
    EXPECT_EQ(end.code, PRINT_STOPPED);
    // "Second" was placed but its line is not printed, and no form feed follows.
    EXPECT_EQ(HeadlessPrinterBytes(), HEADING + Line("First line "));
    EXPECT_EQ(HeadlessPolls(), 3);
}

TEST_F(Printer, EscStopsATextWithoutAnEnd) {
    Load("No end anywhere");
    HeadlessKeyAtPoll(1, ESC);
    RunEnd end = Print();
    ASSERT_EQ(end.kind, RunEnd::RETURNED);
    EXPECT_EQ(end.code, PRINT_STOPPED);
    EXPECT_EQ(HeadlessPrinterBytes(), HEADING);
}

TEST_F(Printer, OtherKeysAreSwallowedOneByteAtATime) {
    const std::string text = "One\r\n^EP\r\nTwo\r\n^EP\r";
    Load(text);
    HeadlessKeyAtPoll(1, 'x');
    HeadlessKeyAtPoll(2, 0);  // an arrow: 0, then its scan code at the next poll
    HeadlessKeyAtPoll(3, 72);
    HeadlessKeyAtPoll(4, 13);
    RunEnd end = Print();
    ASSERT_EQ(end.kind, RunEnd::RETURNED);
    EXPECT_EQ(end.code, PRINT_DONE);
    EXPECT_EQ(HeadlessPrinterBytes(), HEADING + Line("One ") + SAME_SHEET + Line("Two ") + FF);
    EXPECT_EQ(PcQueuedKeys(), 0);
}

TEST_F(Printer, KeysTypedAheadAreTakenBeforeTheFirstStep) {
    Load("One\r\n^EP\r");
    HeadlessTypeAhead({'a', ESC});
    RunEnd end = Print();
    EXPECT_EQ(end.code, PRINT_STOPPED);
    // 'a' is taken at the first poll and the first line printed; Esc comes at the second.
    EXPECT_EQ(HeadlessPrinterBytes(), HEADING + Line("One "));
}

TEST_F(Printer, EachCallStartsItsOwnHeadingAndSheet) {
    Load("One\r\n^EP\r");
    Print();
    Load("Two\r\n^EP\r");
    Print();
    EXPECT_EQ(HeadlessPrinterBytes(), HEADING + Line("One ") + FF + HEADING + Line("Two ") + FF);
}

TEST_F(Printer, ARunOf150CharactersEndsTheProgram) {
    // Only a window far wider than the screen lets a run come near the buffer's length.
    Load("Head\r\n" + std::string(150, 'r') + "\r\n^EP\r", 5, 400);
    RunEnd end = Print();
    EXPECT_EQ(end.kind, RunEnd::EXITED);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Print buffer string too long!");
    EXPECT_EQ(HeadlessPrinterBytes(), HEADING + Line("Head "));
}

TEST_F(Printer, ARunThatWouldPassTheBufferIsCutAtItsEnd) {
    // 149 characters pass the length check; from position 5 the last four would fall past
    // position 149 and are dropped rather than written outside the buffer.
    Load(std::string(149, 'r') + "\n^EP", 5, 400);
    RunEnd end = Print();
    ASSERT_EQ(end.kind, RunEnd::RETURNED);
    EXPECT_EQ(HeadlessPrinterBytes(), HEADING + Line(std::string(145, 'r')) + FF);
}

TEST_F(Printer, AWindowWithoutRoomEndsInsteadOfPrintingEmptyLinesForEver) {
    for (int right : {5, 4, -3}) {
        SCOPED_TRACE(right);
        HeadlessReset();
        Load("abc\n^EP", 5, right);
        RunEnd end = Print();
        ASSERT_EQ(end.kind, RunEnd::RETURNED);
        EXPECT_EQ(end.code, PRINT_DONE);
        EXPECT_EQ(HeadlessPrinterBytes(), HEADING);
    }
}

// What the printer takes of a two-page document, whole.
const std::string TWO_PAGES = "One\r\n^EP\r\nTwo\r\n^EP\r";
const std::string TWO_PAGES_PRINTED = HEADING + Line("One ") + SAME_SHEET + Line("Two ") + FF;

TEST_F(Printer, APrinterThatTakesFewBytesAtATimeGetsThemAllInOrder) {
    Print(TWO_PAGES);
    const int polls = HeadlessPolls();
    for (int each : {1, 3, 64}) {
        SCOPED_TRACE(each);
        HeadlessReset();
        HeadlessSetPrinterTrouble(HEADLESS_PRINTER_SLOW, each);
        RunEnd end = Print(TWO_PAGES);
        ASSERT_EQ(end.kind, RunEnd::RETURNED);
        EXPECT_EQ(end.code, PRINT_DONE);
        EXPECT_EQ(HeadlessPrinterBytes(), TWO_PAGES_PRINTED);
        EXPECT_EQ(HeadlessPolls(), polls);  // one before each step, as with a printer that takes all
    }
}

// A printer that fails, at the first byte, within the heading, within a line or at the last
// byte: printing stops there with PRINT_FAILED, and nothing more is sent.
TEST_F(Printer, APrinterThatFailsStopsPrintingAtOnce) {
    const size_t whole = TWO_PAGES_PRINTED.size();
    for (size_t taken : {size_t{0}, size_t{10}, HEADING.size() + 3, whole - 1}) {
        SCOPED_TRACE(taken);
        HeadlessReset();
        HeadlessSetPrinterTrouble(HEADLESS_PRINTER_FAILS, static_cast<int>(taken));
        RunEnd end = Print(TWO_PAGES);
        ASSERT_EQ(end.kind, RunEnd::RETURNED);
        EXPECT_EQ(end.code, PRINT_FAILED);
        EXPECT_EQ(HeadlessPrinterBytes(), TWO_PAGES_PRINTED.substr(0, taken));
    }
}

// A printer that stops taking bytes holds printing up, but not the keyboard: while it waits,
// keys other than Esc are swallowed and Esc stops printing. Also when only the last form feed
// is left: a document is done only once the printer has taken all of it.
TEST_F(Printer, EscStopsAPrinterThatTakesNothing) {
    const size_t whole = TWO_PAGES_PRINTED.size();
    for (size_t taken : {size_t{0}, HEADING.size() + 3, whole - 1}) {
        SCOPED_TRACE(taken);
        HeadlessReset();
        HeadlessSetPrinterTrouble(HEADLESS_PRINTER_STALLS, static_cast<int>(taken));
        HeadlessScriptKeys({'x', 0, 72, ESC});  // arriving one by one while the printer waits
        RunEnd end = Print(TWO_PAGES);
        ASSERT_EQ(end.kind, RunEnd::RETURNED);
        EXPECT_EQ(end.code, PRINT_STOPPED);
        EXPECT_EQ(HeadlessPrinterBytes(), TWO_PAGES_PRINTED.substr(0, taken));
        EXPECT_EQ(HeadlessScriptLeft(), 0);
        EXPECT_EQ(PcQueuedKeys(), 0);
    }
}

TEST_F(Printer, APrinterThatTakesNothingIsWaitedForWithoutEnd) {
    HeadlessSetPrinterTrouble(HEADLESS_PRINTER_STALLS, static_cast<int>(TWO_PAGES_PRINTED.size()) - 1);
    // No key ever comes: the headless PC reports the wait that would never end.
    RunEnd end = Print(TWO_PAGES);
    EXPECT_EQ(end.kind, RunEnd::KEYS_EXHAUSTED);
}

TEST_F(Printer, FormFeedIsTheSingleByte12) {
    RunHeadless([] {
        PrinterFormFeed();
        return 0;
    });
    EXPECT_EQ(HeadlessPrinterBytes(), "\x0c");
}

}  // namespace

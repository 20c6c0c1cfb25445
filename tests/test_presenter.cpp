// The screen presenter: screens cell by cell over a known background, the footers and the page
// line, every mode's keys and results, page turning, and the fatal messages.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/headless.h"
#include "present/background.h"
#include "present/presenter_state.h"
#include "present/text_presenter.h"
#include "screen_check.h"
#include "support.h"

namespace {

constexpr uint8_t TEXT = 0x70;    // black on light grey: the driver's record colours
constexpr uint8_t FOOTER = 0x4F;  // white on red
constexpr uint8_t PAGE_LINE = 0x4E;  // yellow on red

/// Text to put on the expected screen.
struct Cells {
    int x, y;
    std::string text;
    uint8_t attr;
};

/// A text and the cells it must leave on an otherwise untouched screen.
struct Layout {
    const char* name;
    std::string text;
    std::vector<Cells> cells;
};

class Presenter : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        background = MakeBackground();
        SetUpPresenting(reinterpret_cast<uint8_t*>(background.data()));
        RestoreBackground();
    }
    void TearDown() override { SetUpPresenting(nullptr); }

    /// Loads text as the driver does: its own buffer of exactly the text and the NUL, the
    /// standard window (5, 3, 75, 22), black on light grey, indexed.
    void Load(const std::string& text) {
        buffer.assign(text.size() + 1, 0);
        std::memcpy(buffer.data(), text.data(), text.size());
        state = PresenterState{};
        state.text = buffer.data();
        state.pages[0] = buffer.data();
        state.left = 5;
        state.top = 3;
        state.right = 75;
        state.bottom = 22;
        state.backColor = COLOR_LIGHTGRAY;
        state.textColor = COLOR_BLACK;
        IndexPages(&state);
    }
    RunEnd Present(PresenterMode mode) {
        return RunHeadless([&] { return TextPresenter(&state, mode); });
    }
    RunEnd Show(const std::string& text, PresenterMode mode) {
        Load(text);
        return Present(mode);
    }

    /// Shows each case's text in MODE_MENU on a fresh screen; each must stop by itself with 0
    /// and leave exactly its cells.
    void ExpectStoppedLayouts(std::span<const Layout> cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SetUp();
            RunEnd end = Show(c.text, MODE_MENU);
            EXPECT_EQ(end.kind, RunEnd::RETURNED);
            EXPECT_EQ(end.code, 0);
            EXPECT_EQ(HeadlessScreenDump(), Expect(c.cells).Dump());
        }
    }

    static ExpectedScreen Expect(const std::vector<Cells>& cells) {
        ExpectedScreen screen;
        for (const auto& c : cells) screen.Put(c.x, c.y, c.text, c.attr);
        return screen;
    }

    std::string background;
    std::vector<uint8_t> buffer;
    PresenterState state{};
};

/// Characters of row y of a recorded frame.
std::string FrameRow(const std::string& frame, int y) { return frame.substr(static_cast<size_t>(y - 1) * 81, 80); }

const std::vector<Cells> MENU_FOOTER = {{5, 25, " Press number to select ", FOOTER}, {61, 25, " [ESC] to Quit", FOOTER}};
const std::vector<Cells> READ_FOOTER = {{5, 25, " ARROWS & PAGE keys", FOOTER}, {60, 25, " [ESC] for menu", FOOTER}};
const std::vector<Cells> PAUSE_FOOTER = {{27, 25, " Press any key to continue.", FOOTER}};

std::vector<Cells> operator+(std::vector<Cells> a, const std::vector<Cells>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(Presenter, PrinterProblemScreenInConfirmMode) {
    HeadlessScriptKeys({'x', 27});
    RunEnd end = Show("\n\n\n\n\n\n\n^CE^FGF^BG4 There seems to be a problem \n^BG7\n^CE^BG4 starting the printer "
                      "\n^BG7\n^CE^BG4 Please check again, then press ENTER. ^EP",
                      MODE_CONFIRM);
    ASSERT_EQ(end.kind, RunEnd::RETURNED);
    EXPECT_EQ(end.code, 0);
    // Rows 3 to 9, 11 and 13 are left as the background had them; each centred line gets a
    // space, then its run, all in white on red.
    EXPECT_EQ(HeadlessScreenDump(), Expect({{26, 10, "  There seems to be a problem ", FOOTER},
                                            {29, 12, "  starting the printer ", FOOTER},
                                            {21, 14, "  Please check again, then press ENTER. ", FOOTER}})
                                        .Dump());
    EXPECT_EQ(PcAttribute(), 0x4F);  // the colours the text set last stay in force
}

TEST_F(Presenter, FootersAndPageLine) {
    struct Case {
        const char* name;
        std::string text;
        PresenterMode mode;
        std::vector<int> keys;
        std::vector<Cells> cells;
    };
    const Case cases[] = {
        {"menu", "Menu^EP", MODE_MENU, {'1'}, std::vector<Cells>{{5, 3, " Menu", TEXT}} + MENU_FOOTER},
        {"read", "One^EP\r\nTwo^EP\r\nThree^EP\r\n", MODE_READ, {27},
         std::vector<Cells>{{5, 3, " One", TEXT}, {35, 25, "Page 1 of 3", PAGE_LINE}} + READ_FOOTER},
        {"read_one_page_pauses", "Only^EP\r\n", MODE_READ, {' '}, std::vector<Cells>{{5, 3, " Only", TEXT}} + PAUSE_FOOTER},
        {"pause", "Only^EP\r\n", MODE_PAUSE, {' '}, std::vector<Cells>{{5, 3, " Only", TEXT}} + PAUSE_FOOTER},
        {"confirm_has_none", "Sure?^EP", MODE_CONFIRM, {13}, {{5, 3, " Sure?", TEXT}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (int k : c.keys) HeadlessScriptKeys({k});
        RunEnd end = Show(c.text, c.mode);
        EXPECT_EQ(end.kind, RunEnd::RETURNED);
        EXPECT_EQ(HeadlessScreenDump(), Expect(c.cells).Dump());
        EXPECT_EQ(recursing, 0);
    }
}

TEST_F(Presenter, PageLineFollowsTheTurns) {
    HeadlessScriptKeys({0, 80, 27});
    RunEnd end = Show("Alpha\r\n^EP\r\nBeta\r\n^EP\r\nGamma\r\n^EP\r\nDelta\r\n^EP\r\nEpsilon\r\n^EP\r\n", MODE_READ);
    ASSERT_EQ(end.kind, RunEnd::RETURNED);
    EXPECT_EQ(HeadlessScreenDump(),
              Expect(std::vector<Cells>{{5, 3, " Beta ", TEXT}, {35, 25, "Page 2 of 5", PAGE_LINE}} + READ_FOOTER).Dump());
}

const std::string LINE70 = "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghij";
const std::string WORDS80 = "abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi ";

TEST_F(Presenter, RunsWrapAndCodesPlaceText) {
    ASSERT_EQ(LINE70.size(), 70u);
    ASSERT_EQ(WORDS80.size(), 80u);
    const Layout cases[] = {
        // The space written before cd covers the b.
        {"colour_mid_line", "ab^FG4cd^XX", {{5, 3, " a", TEXT}, {7, 3, " cd", 0x74}}},
        {"exact_width_lf", LINE70 + "\nNext^XX", {{5, 3, " " + LINE70, TEXT}, {5, 4, " Next", TEXT}}},
        // The space that replaced the CR is the break; the LF then ends an empty row.
        {"exact_width_crlf", LINE70 + "\r\nNext\r\n^XX", {{5, 3, " " + LINE70, TEXT}, {5, 5, " Next ", TEXT}}},
        {"one_more_moves_last_word", LINE70 + "k\n^XX",
         {{5, 3, " " + LINE70.substr(0, 59), TEXT}, {5, 4, " abcdefghijk", TEXT}}},
        {"long_word_cut_at_edge", std::string(75, 'w') + "\n^XX",
         {{5, 3, " " + std::string(70, 'w'), TEXT}, {5, 4, " wwwww", TEXT}}},
        // Only the one space at the break is dropped.
        {"two_spaces_at_break", LINE70 + "  yy\n^XX", {{5, 3, " " + LINE70, TEXT}, {5, 4, "  yy", TEXT}}},
        // A word that would end exactly at the edge moves on when a code follows it.
        {"code_after_full_row", LINE70 + "^FG1x\n^XX",
         {{5, 3, " " + LINE70.substr(0, 59), TEXT}, {5, 4, " abcdefghij", TEXT}, {15, 4, " x", 0x71}}},
        {"empty_file_line", "a\r\n\r\nb\r\n^XX", {{5, 3, " a ", TEXT}, {5, 4, "  ", TEXT}, {5, 5, " b ", TEXT}}},
        {"code_only_file_line", "^FG4\r\nred\r\n^XX", {{5, 3, " red ", 0x74}}},
        {"code_only_builtin_line", "^FG4\nred^XX", {{5, 4, " red", 0x74}}},
        {"code_after_text_keeps_line_end", "ab^FG4\r\ncd\r\n^XX", {{5, 3, " a", TEXT}, {7, 3, "  ", 0x74}, {5, 4, " cd ", 0x74}}},
        {"tab", "ab^TB5cd^XX", {{5, 3, " ab", TEXT}, {12, 3, " cd", TEXT}}},
        {"tab_hex_letter", "ab^TBacd^XX", {{5, 3, " ab", TEXT}, {17, 3, " cd", TEXT}}},
        {"tab_not_a_digit", "ab^TBzcd^XX", {{5, 3, " a", TEXT}, {7, 3, " cd", TEXT}}},
        {"lower_case_code_vanishes", "a^tb5c^XX", {{5, 3, " ", TEXT}, {6, 3, " 5c", TEXT}}},
        {"unknown_code_vanishes", "a^QQb^XX", {{5, 3, " ", TEXT}, {6, 3, " b", TEXT}}},
        {"goto", "^GX014^GY005Hi^XX", {{20, 5, " Hi", TEXT}}},
        {"background", "^BG1^FGEsky^XX", {{5, 3, " sky", 0x1E}}},
        {"centred", "^CETitle\nnext^XX", {{38, 3, " Title", TEXT}, {5, 4, " next", TEXT}}},
        {"centred_with_colour_and_tab", "^CEab^FG4c^TB5d\n^XX",
         {{38, 3, " ab", TEXT}, {40, 3, " c", 0x74}, {46, 3, " d", 0x74}}},
        // A centred line in a document file ends in the space that replaced the CR.
        {"centred_file_line", "^CETitle\r\n^XX", {{37, 3, " Title ", TEXT}}},
        // ^CE alone on a file line measures 1 and centres the lines after it.
        {"centring_alone_on_line", "^CE\r\nab\r\n^XX", {{40, 3, " ab ", TEXT}}},
        // Wider than the window: laid out as an ordinary line.
        {"centred_wider_than_window", "^CE" + WORDS80 + "\n^XX",
         {{5, 3, " " + WORDS80.substr(0, 69), TEXT}, {5, 4, " abcdefghi ", TEXT}}},
        // Off-screen positions are ignored: the run goes where the cursor stands.
        {"off_screen_goto", "ab^GXFFFcd^XX", {{5, 3, " ab", TEXT}, {8, 3, " ", TEXT}, {5, 4, " cd", TEXT}}},
    };
    ExpectStoppedLayouts(cases);
}

TEST_F(Presenter, CentringCarriesOverAPageTurn) {
    HeadlessRecordFrames(true);
    HeadlessScriptKeys({0, 80, 27});
    // The measure runs on past ^EP to the line end: Hello and World make 10.
    RunEnd end = Show("^CEHello^EPWorld\n^EP", MODE_READ);
    ASSERT_EQ(end.kind, RunEnd::RETURNED);
    ASSERT_FALSE(HeadlessFrames().empty());
    EXPECT_EQ(FrameRow(HeadlessFrames().front(), 3).substr(34, 6), " Hello");
    // Still centring on the next page: the run goes left columns further right, until it ends
    // at its LF.
    EXPECT_EQ(HeadlessScreenDump(),
              Expect(std::vector<Cells>{{10, 3, " World", TEXT}, {35, 25, "Page 2 of 2", PAGE_LINE}} + READ_FOOTER).Dump());
}

TEST_F(Presenter, ReadModeTurnsPagesWithPageKeysOnly) {
    struct Case {
        const char* name;
        std::vector<int> keys;  ///< Esc follows
        int page;               ///< shown when Esc is pressed, from 1
    };
    const Case cases[] = {
        {"down", {0, 80}, 2},
        {"pgdn_twice", {0, 81, 0, 81}, 3},
        {"right_then_left", {0, 77, 0, 75}, 1},  // the longer page-2 line is repainted away
        {"back_keys_at_first_page", {0, 72, 0, 75, 0, 73}, 1},
        {"forward_keys_at_last_page", {0, 80, 0, 80, 0, 80, 0, 77, 0, 81}, 3},
        {"capital_p_and_h", {'P', 'P', 'H'}, 2},
        {"other_keys", {'1', 13, 'a', 0, 71, 0, 79}, 1},
        {"down_then_pgup", {0, 80, 0, 80, 0, 73}, 2},
    };
    const char* const lines[] = {" First ", " Second! ", " Third "};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (int k : c.keys) HeadlessScriptKeys({k});
        HeadlessScriptKeys({27});
        RunEnd end = Show("First\r\n^EP\r\nSecond!\r\n^EP\r\nThird\r\n^EP\r\n", MODE_READ);
        ASSERT_EQ(end.kind, RunEnd::RETURNED);
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(HeadlessScriptLeft(), 0);
        EXPECT_EQ(HeadlessScreenDump(),
                  Expect(std::vector<Cells>{{5, 3, lines[c.page - 1], TEXT},
                                            {35, 25, "Page " + std::to_string(c.page) + " of 3", PAGE_LINE}} +
                         READ_FOOTER)
                      .Dump());
        EXPECT_EQ(PcAttribute(), TEXT);
    }
}

TEST_F(Presenter, NextPageSkipsTheLineEndOnlyAfterAPageEndAloneOnItsLine) {
    const Layout cases[] = {
        {"alone_on_its_line", "one\r\n^EP\r\ntwo\r\n^EP\r\n", {{5, 3, " two ", TEXT}}},
        // Behind text the page end does not swallow the line end: the new page begins with it.
        {"behind_text", "one^EP\r\ntwo\r\n^EP\r\n", {{5, 3, "  ", TEXT}, {5, 4, " two ", TEXT}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        HeadlessScriptKeys({0, 80, 27});
        RunEnd end = Show(c.text, MODE_READ);
        ASSERT_EQ(end.kind, RunEnd::RETURNED);
        EXPECT_EQ(HeadlessScreenDump(),
                  Expect(c.cells + std::vector<Cells>{{35, 25, "Page 2 of 2", PAGE_LINE}} + READ_FOOTER).Dump());
    }
}

struct ModeCase {
    const char* name;
    PresenterMode mode;
    std::string text;
    std::vector<int> keys;
    int result;
    uint8_t attr;  ///< the attribute in force on return
};

TEST_F(Presenter, ModesResultsAndColoursLeftBehind) {
    const std::string oneColoured = "^FG4^BG1x^EP";
    const ModeCase cases[] = {
        {"menu_digit", MODE_MENU, oneColoured, {'1'}, 1, TEXT},
        {"menu_five", MODE_MENU, oneColoured, {'5'}, 5, TEXT},
        {"menu_ignores_others", MODE_MENU, oneColoured, {'6', '0', 13, 'a', '3'}, 3, TEXT},
        {"menu_alt_n", MODE_MENU, oneColoured, {0, 49}, 1, TEXT},
        {"menu_arrow_scan_code_is_a_key", MODE_MENU, oneColoured, {0, 72, '2'}, 2, TEXT},
        {"menu_esc", MODE_MENU, oneColoured, {27}, 6, TEXT},
        {"read_esc", MODE_READ, oneColoured + "^EP", {27}, 0, TEXT},
        {"read_stops_at_xx_without_a_key", MODE_READ, "x^XX^EP^EP", {}, 0, TEXT},
        {"pause_any_key", MODE_READ, oneColoured, {'q'}, 0, 0x4F},
        {"pause_esc", MODE_PAUSE, oneColoured, {27}, 0, 0x4F},
        {"confirm_enter", MODE_CONFIRM, oneColoured, {'y', '1', 13}, 1, 0x14},
        {"confirm_esc", MODE_CONFIRM, oneColoured, {27}, 0, 0x14},
        {"anykey_letter", MODE_ANYKEY, oneColoured, {'a'}, 1, 0x14},
        {"anykey_extended_takes_both_bytes", MODE_ANYKEY, oneColoured, {0, 72}, 1, 0x14},
        {"anykey_esc", MODE_ANYKEY, oneColoured, {27}, 0, 0x14},
        {"choice_two", MODE_CHOICE, oneColoured, {'3', 'x', 13, '2'}, 2, 0x14},
        {"choice_one", MODE_CHOICE, oneColoured, {'1'}, 1, 0x14},
        {"choice_esc", MODE_CHOICE, oneColoured, {27}, 0, 0x14},
        {"xx_in_any_mode", MODE_CHOICE, "^FG4^BG1x^XX^EP", {}, 0, 0x14},
        {"unknown_mode_reads_on", static_cast<PresenterMode>(9), "^FG4^BG1x^EPy^XX", {}, 0, 0x14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (int k : c.keys) HeadlessScriptKeys({k});
        RunEnd end = Show(c.text, c.mode);
        ASSERT_EQ(end.kind, RunEnd::RETURNED);
        EXPECT_EQ(end.code, c.result);
        EXPECT_EQ(HeadlessScriptLeft(), 0);
        EXPECT_EQ(PcAttribute(), c.attr);
    }
}

TEST_F(Presenter, PauseFlushesTypedKeysAndLeavesTheScanCodeQueued) {
    HeadlessTypeAhead("xy");
    HeadlessScriptKeys({0, 72});
    RunEnd end = Show("Only^EP\r\n", MODE_READ);
    ASSERT_EQ(end.kind, RunEnd::RETURNED);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(KeyGet(), 72);
}

TEST_F(Presenter, FlushKeysEmptiesTheQueue) {
    HeadlessTypeAhead({'a', 0, 80, 27});
    FlushKeys();
    EXPECT_EQ(PcQueuedKeys(), 0);
    EXPECT_EQ(KeyPressed(), 0);
}

TEST_F(Presenter, TextThatNeverStopsEndsAtItsNul) {
    const Layout cases[] = {
        {"no_stopping_code", "abc\ndef", {{5, 3, " abc", TEXT}, {5, 4, " def", TEXT}}},
        {"ends_at_line_end", "abc\n", {{5, 3, " abc", TEXT}}},
        {"ends_inside_code_letters", "ab^F", {{5, 3, " ab", TEXT}}},
        {"ends_inside_arguments", "ab^GX1", {{5, 3, " ab", TEXT}}},
        {"ends_at_caret", "ab^", {{5, 3, " ab", TEXT}}},
        {"empty", "", {}},
    };
    ExpectStoppedLayouts(cases);
}

TEST_F(Presenter, AWindowWithoutRoomStopsInsteadOfWritingRowsForEver) {
    // Right edge on or left of the left edge: no character fits even at the start of a line.
    for (int right : {5, 4, -3}) {
        SCOPED_TRACE(right);
        SetUp();
        Load("abc\n^EP");
        state.right = static_cast<int16_t>(right);
        HeadlessScriptKeys("x");
        RunEnd end = Present(MODE_MENU);
        EXPECT_EQ(end.kind, RunEnd::RETURNED);
        EXPECT_EQ(end.code, 0);
        EXPECT_EQ(HeadlessScriptLeft(), 1);  // it never reached the page end's key wait
    }
}

TEST_F(Presenter, TheTextIsLeftAsItWas) {
    const std::string text = "ab^FG4cd\nef gh ij^EP";
    Load(text);
    const std::vector<uint8_t> before = buffer;
    HeadlessScriptKeys({13});
    ASSERT_EQ(Present(MODE_CONFIRM).kind, RunEnd::RETURNED);
    EXPECT_EQ(buffer, before);
}

TEST_F(Presenter, DocumentPageGolden) {
    HeadlessScriptKeys({27});
    RunEnd end = Show("\r\n^CE^FG4^BG7Getting Started\r\n^FG0\r\n"
                      "The shell shows each document a page at a time. Long lines wrap at the window's right "
                      "edge, and a word that does not fit moves to the next row.\r\n"
                      "\r\n"
                      "^TB5^FG1Keys:^FG0\r\n"
                      "^TBAArrows^TB4turn pages\r\n"
                      "^TBAEsc^TB7returns to the menu\r\n"
                      "^GX028^GY010^BG2^FGEPlaced^BG7^FG0\r\n"
                      "Percent signs stay as they are: 100% %d %s.\r\n"
                      "^EP\r\nSecond page\r\n^EP\r\n",
                      MODE_READ);
    ASSERT_EQ(end.kind, RunEnd::RETURNED);
    ExpectGoldenScreen("document_page");
}

TEST_F(Presenter, RunOf150CharactersIsFatal) {
    for (int length : {149, 150}) {
        SCOPED_TRACE(length);
        SetUp();
        Load(std::string(static_cast<size_t>(length), 'x') + "^XX");
        state.right = 200;  // only a window far wider than the screen holds such a run
        RunEnd end = Present(MODE_MENU);
        if (length < 150) {
            EXPECT_EQ(end.kind, RunEnd::RETURNED);
            EXPECT_EQ(HeadlessStdout(), "");
        } else {
            EXPECT_EQ(end.kind, RunEnd::EXITED);
            EXPECT_EQ(end.code, 0);
            EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Print buffer string too long!");
        }
    }
}

TEST_F(Presenter, PageEndWhileRecursingIsFatal) {
    recursing = 1;
    RunEnd end = Show("footer^EP", MODE_MENU);
    EXPECT_EQ(end.kind, RunEnd::EXITED);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Can't use ^EP when recursing!");
}

// A fatal end inside a footer leaves the flag on (the run would be over); setting up afresh,
// as a tool does before its next document, turns it off and repaints from the new image.
TEST_F(Presenter, SettingUpAfreshClearsTheFlagAndTakesTheNewBackground) {
    recursing = 1;
    ASSERT_EQ(Show("footer^EP", MODE_MENU).kind, RunEnd::EXITED);
    ASSERT_EQ(recursing, 1);

    HeadlessReset();
    std::string other = MakeBackground('\xB0', 0x1F);
    SetUpPresenting(reinterpret_cast<uint8_t*>(other.data()));
    EXPECT_EQ(recursing, 0);
    HeadlessScriptKeys({0, SCAN_PGDN, 27});
    RunEnd end = Show("one\r\n^EP\r\ntwo\r\n^EP\r\n", MODE_READ);
    ASSERT_EQ(end.kind, RunEnd::RETURNED) << HeadlessStdout();
    // The page turn repainted row 1 from the new image; the second page and its line are shown.
    EXPECT_EQ(HeadlessRowText(1), std::string(80, '\xB0'));
    EXPECT_EQ(HeadlessAttr(1, 1), 0x1F);
    EXPECT_EQ(HeadlessRowText(3, 6, 8), "two");
    EXPECT_EQ(HeadlessRowText(25, 35, 45), "Page 2 of 2");
}

TEST_F(Presenter, RunsOfANestedCallGoToTheLastRow) {
    recursing = 1;
    // Both lines land on row 25, the second over the first.
    RunEnd end = Show("one\ntw^XX", MODE_MENU);
    ASSERT_EQ(end.kind, RunEnd::RETURNED);
    EXPECT_EQ(HeadlessScreenDump(), Expect({{5, 25, " twe", TEXT}}).Dump());
}

}  // namespace

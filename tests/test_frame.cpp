// The frame renderer, read back through a small ANSI terminal: cells and colours, not bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/cp437.h"
#include "machine/terminal/frame.h"
#include "machine/terminal/glyphs.h"
#include "ansi_term.h"

namespace {

using ansi_term::AnsiTerm;
using ansi_term::RGB;
using ansi_term::TermCell;

// The 16 VGA colours as 0xRRGGBB, written out again here so the test does not read them back
// from the code under test.
constexpr uint32_t VGA[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                              0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                              0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// An entry of the fixed part of the 256-colour palette (16..255) as 0xRRGGBB: a 6x6x6 cube
// with the steps 0, 95, 135, 175, 215, 255, then 24 greys from 8 to 238.
uint32_t Xterm256Rgb(int entry) {
    if (entry >= 232) {
        uint32_t v = static_cast<uint32_t>(8 + 10 * (entry - 232));
        return v << 16 | v << 8 | v;
    }
    const uint32_t steps[6] = {0, 95, 135, 175, 215, 255};
    int i = entry - 16;
    return steps[i / 36] << 16 | steps[i / 6 % 6] << 8 | steps[i % 6];
}

// True when every channel of a is within `tolerance` of b's.
bool CloseTo(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {16, 8, 0}) {
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance) return false;
    }
    return true;
}

// The largest step from a VGA colour to the 256-colour entry that stands for it: the cube's
// steps lie 40 apart, so the nearest is never more than half of that away in a channel.
constexpr int PALETTE_256_TOLERANCE = 12;

// True when the colour value the terminal reports shows the PC colour in this style: the
// ANSI index in 16 colours, a fixed entry close to the VGA colour in 256, the VGA colour
// itself in 24-bit colour.
bool ShowsColour(int got, int pc, const FrameStyle& style) {
    switch (style.colours) {
    case COLOURS_24BIT:
        return got == (RGB | static_cast<int>(VGA[pc]));
    case COLOURS_256:
        return got >= 16 && got < 256 && CloseTo(Xterm256Rgb(got), VGA[pc], PALETTE_256_TOLERANCE);
    case COLOURS_16:
        return got == (((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2)) + (pc & 8 ? 8 : 0);
    }
    return false;
}

bool IsBlankGlyph(uint8_t c) { return c == ' ' || c == 0 || c == 255; }

uint32_t ExpectedGlyph(uint8_t c, const FrameStyle& style) {
    if (IsBlankGlyph(c)) return ' ';
    return style.utf8 ? Cp437ToUnicode(c) : static_cast<uint32_t>(AsciiStandIn(c));
}

// Checks every cell of the 80x25 frame at the top left of the terminal (screen rows top to
// top + rows - 1 on terminal rows 1 to rows). A blank cell shows only its background, so its
// text colour and blink do not count.
void ExpectShows(AnsiTerm& term, const PcScreen& screen, const FrameStyle& style, int top = 1,
                 int rows = SCREEN_ROWS) {
    int wrong = 0;
    for (int ty = 1; ty <= rows; ++ty) {
        for (int x = 1; x <= SCREEN_COLS; ++x) {
            const uint8_t* cell = screen.cells + ((top + ty - 2) * SCREEN_COLS + x - 1) * 2;
            const TermCell& got = term.At(x, ty);
            const bool blank = IsBlankGlyph(cell[0]);
            const bool ok = got.glyph == ExpectedGlyph(cell[0], style) && ShowsColour(got.bg, (cell[1] >> 4) & 7, style) &&
                            (blank || (ShowsColour(got.fg, cell[1] & 15, style) && got.blink == ((cell[1] & 0x80) != 0)));
            if (!ok && ++wrong <= 5) {
                ADD_FAILURE() << "cell " << x << "," << ty << ": glyph " << got.glyph << " fg " << got.fg << " bg "
                              << got.bg << " blink " << got.blink << ", want character " << int(cell[0])
                              << " attribute " << std::hex << int(cell[1]) << std::dec;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// A screen with every character and every attribute in it, cursor at 17,9.
PcScreen EverythingScreen() {
    PcScreen s{};
    for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS; ++i) {
        s.cells[i * 2] = static_cast<uint8_t>(i);
        s.cells[i * 2 + 1] = static_cast<uint8_t>(i * 7 + i / 256);
    }
    s.cursorX = 17;
    s.cursorY = 9;
    s.cursorShape = CURSOR_NORMAL;
    return s;
}

PcScreen BlankScreen(uint8_t attr = 0x07) {
    PcScreen s{};
    for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS; ++i) {
        s.cells[i * 2] = ' ';
        s.cells[i * 2 + 1] = attr;
    }
    s.cursorX = 1;
    s.cursorY = 1;
    s.cursorShape = CURSOR_HIDDEN;
    return s;
}

void SetCell(PcScreen& s, int x, int y, uint8_t c, uint8_t a) {
    s.cells[((y - 1) * SCREEN_COLS + x - 1) * 2] = c;
    s.cells[((y - 1) * SCREEN_COLS + x - 1) * 2 + 1] = a;
}

struct StyleCase {
    const char* what;
    FrameStyle style;
};

class RenderStyles : public ::testing::TestWithParam<StyleCase> {};

TEST_P(RenderStyles, FirstFrameClearsTheTerminalAndPaintsEveryCellAtTheTopLeft) {
    const FrameStyle style = GetParam().style;
    AnsiTerm term(100, 30, style.bce);
    term.Feed("\x1b[44m\x1b[2J");  // what was there before: a blue screen ...
    for (int i = 0; i < 100; ++i) term.Feed("Z");  // ... and some text
    term.scrollback = 0;
    TerminalFrame shown{};
    PcScreen screen = EverythingScreen();
    std::string out;
    RenderFrame(shown, screen, style, term.rows, out);
    term.Feed(out);
    ExpectShows(term, screen, style);
    // Beyond the frame the terminal is cleared to its own colours.
    EXPECT_EQ(term.At(81, 1), TermCell{});
    EXPECT_EQ(term.At(100, 30), TermCell{});
    EXPECT_EQ(term.At(1, 26), TermCell{});
    EXPECT_EQ(term.scrollback, 0) << "the clear went into the scrollback";
    // Afterwards: autowrap back on, colours reset, the cursor shown at the PC cursor.
    EXPECT_TRUE(term.autowrap);
    EXPECT_EQ(term.pen, TermCell{});
    EXPECT_TRUE(term.cursorVisible);
    EXPECT_EQ(term.x, 17);
    EXPECT_EQ(term.y, 9);
    if (!style.utf8) {
        for (char c : out) EXPECT_LT(static_cast<uint8_t>(c), 0x80);
    }
}

TEST_P(RenderStyles, ChangesAfterAFrameArriveExactly) {
    const FrameStyle style = GetParam().style;
    AnsiTerm term(80, 25, style.bce);
    TerminalFrame shown{};
    PcScreen screen = EverythingScreen();
    std::string out;
    RenderFrame(shown, screen, style, term.rows, out);
    term.Feed(out);
    // A page turn: the window's text replaced, some cells the same as before; runs of blanks
    // of every length up to a whole row, on two backgrounds, some of them blank before too.
    for (int y = 3; y <= 22; ++y) {
        for (int x = 5; x <= 75; ++x) {
            bool blank = y == 12 || (x * y) % 11 < (y % 5) * 2;
            SetCell(screen, x, y, blank ? ' ' : static_cast<uint8_t>('a' + (x * y) % 26), x < 40 ? 0x70 : 0x1E);
        }
    }
    SetCell(screen, 80, 25, 0xDB, 0x9E);
    out.clear();
    RenderFrame(shown, screen, style, term.rows, out);
    term.Feed(out);
    ExpectShows(term, screen, style);
}

INSTANTIATE_TEST_SUITE_P(Styles, RenderStyles,
                         ::testing::Values(StyleCase{"ansi16_utf8", {COLOURS_16, true, true}},
                                           StyleCase{"palette256_utf8", {COLOURS_256, true, true}},
                                           StyleCase{"truecolour_utf8", {COLOURS_24BIT, true, true}},
                                           StyleCase{"ansi16_ascii", {COLOURS_16, false, true}},
                                           StyleCase{"palette256_ascii", {COLOURS_256, false, true}},
                                           StyleCase{"truecolour_ascii", {COLOURS_24BIT, false, true}},
                                           StyleCase{"ansi16_utf8_no_bce", {COLOURS_16, true, false}},
                                           StyleCase{"palette256_ascii_no_bce", {COLOURS_256, false, false}},
                                           StyleCase{"truecolour_utf8_no_bce", {COLOURS_24BIT, true, false}}),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

class RenderChanges : public ::testing::Test {
protected:
    const FrameStyle style{COLOURS_16, true, true};
    AnsiTerm term{80, 25};
    TerminalFrame shown{};
    PcScreen screen = BlankScreen(0x17);

    void SetUp() override {
        for (int x = 1; x <= 80; ++x) SetCell(screen, x, 1, 0xB1, 0x19);
        Present();
    }
    // Renders the screen and feeds it to the terminal; returns the bytes written.
    std::string Present() {
        std::string out;
        RenderFrame(shown, screen, style, term.rows, out);
        term.glyphWrites = 0;
        term.erases = 0;
        term.Feed(out);
        return out;
    }
};

TEST_F(RenderChanges, AnUnchangedScreenWritesNothing) {
    EXPECT_EQ(Present(), "");
    // Moving a hidden cursor changes nothing that can be seen either.
    screen.cursorX = 40;
    screen.cursorY = 20;
    EXPECT_EQ(Present(), "");
}

TEST_F(RenderChanges, OneChangedCellWritesOnlyThatCell) {
    SetCell(screen, 37, 12, 'X', 0x4E);
    std::string out = Present();
    EXPECT_EQ(term.glyphWrites, 1);
    EXPECT_LT(out.size(), 48u);
    ExpectShows(term, screen, style);
    EXPECT_EQ(Present(), "");
}

TEST_F(RenderChanges, TheBottomRightCellIsWrittenWithoutScrolling) {
    SetCell(screen, 80, 25, 'Q', 0x2F);
    SetCell(screen, 79, 25, 'P', 0x2F);
    Present();
    EXPECT_EQ(term.glyphWrites, 2);
    ExpectShows(term, screen, style);  // row 1 still on row 1
    // Some terminals scroll as soon as the last cell is written with autowrap on.
    EXPECT_FALSE(term.cornerWithAutowrap);
    EXPECT_TRUE(term.autowrap);
}

TEST_F(RenderChanges, APageTurnWritesOnlyTheCellsThatChanged) {
    int changed = 0;
    for (int y = 3; y <= 22; ++y) {
        for (int x = 5; x <= 75; ++x) {
            // Runs of unchanged cells, three long and single ones, between the changed ones.
            if (x % 9 < 3 || x % 13 == 0) continue;
            SetCell(screen, x, y, 'k', 0x70);
            ++changed;
        }
    }
    Present();
    EXPECT_EQ(term.glyphWrites, changed);
    ExpectShows(term, screen, style);
}

TEST_F(RenderChanges, TheVisibleCursorFollowsThePcCursor) {
    screen.cursorShape = CURSOR_NORMAL;
    screen.cursorX = 10;
    screen.cursorY = 4;
    Present();
    EXPECT_EQ(term.glyphWrites, 0);
    EXPECT_TRUE(term.cursorVisible);
    EXPECT_EQ(term.x, 10);
    EXPECT_EQ(term.y, 4);
    screen.cursorX = 80;
    screen.cursorY = 25;
    Present();
    EXPECT_EQ(term.x, 80);
    EXPECT_EQ(term.y, 25);
    screen.cursorShape = CURSOR_HIDDEN;
    Present();
    EXPECT_FALSE(term.cursorVisible);
    ExpectShows(term, screen, style);
}

TEST_F(RenderChanges, AnUnknownTerminalGetsTheWholeFrameAgain) {
    term.Feed("\x1b[2J");  // the terminal lost its content (a resize, a resume)
    shown.known = false;
    Present();
    // Row 1's shades are written; the 24 blank rows are erased, one sequence each.
    EXPECT_EQ(term.glyphWrites, SCREEN_COLS);
    EXPECT_EQ(term.erases, SCREEN_ROWS - 1);
    ExpectShows(term, screen, style);
}

TEST_F(RenderChanges, ARowTurnedBlankIsErasedInOneSequence) {
    for (int x = 1; x <= 80; ++x) SetCell(screen, x, 1, ' ', 0x47);
    std::string out = Present();
    EXPECT_EQ(term.glyphWrites, 0);
    EXPECT_EQ(term.erases, 1);
    EXPECT_LT(out.size(), 40u);
    ExpectShows(term, screen, style);
}

TEST_F(RenderChanges, BlankCellsThatChangeOnlyTheirTextColourWriteNothing) {
    for (int x = 1; x <= 80; ++x) SetCell(screen, x, 5, ' ', 0x1E);
    SetCell(screen, 7, 6, 0xFF, 0x9C);  // no-break space, blinking
    SetCell(screen, 8, 6, 0x00, 0x12);
    EXPECT_EQ(Present(), "");
    ExpectShows(term, screen, style);
}

TEST_F(RenderChanges, BlankRunsAmongTextKeepTheTextBesideThem) {
    // Blank runs of 1 to 12 cells between words, some on another background, over a row of
    // shades that was there before.
    int x = 1;
    for (int run = 1; x <= 80; ++run) {
        for (int i = 0; i < 3 && x <= 80; ++i) SetCell(screen, x++, 1, static_cast<uint8_t>('A' + i), 0x1F);
        for (int i = 0; i < run % 13 && x <= 80; ++i) SetCell(screen, x++, 1, ' ', run % 2 ? 0x17 : 0x67);
    }
    Present();
    ExpectShows(term, screen, style);
}

// A screen whose every row is told apart by its first character ('a' + row) and colour.
PcScreen RowScreen() {
    PcScreen s = BlankScreen(0x17);
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        for (int x = 1; x <= 30; ++x) SetCell(s, x, y, static_cast<uint8_t>('a' + y - 1), static_cast<uint8_t>(y));
    }
    return s;
}

// A fatal message: light grey on black, cleared, the message on row 1, the cursor below it.
PcScreen MessageScreen() {
    PcScreen s = BlankScreen(0x07);
    const char* text = "SHELL ERROR : Can't load file MENU.SHL.";
    for (int i = 0; text[i] != '\0'; ++i) SetCell(s, i + 1, 1, static_cast<uint8_t>(text[i]), 0x07);
    s.cursorShape = CURSOR_NORMAL;
    s.cursorX = 1;
    s.cursorY = 2;
    return s;
}

// Renders the next frame for a terminal of term.rows rows and feeds it to the terminal.
void Show(AnsiTerm& term, TerminalFrame& shown, const PcScreen& screen, const FrameStyle& style) {
    std::string out;
    RenderFrame(shown, screen, style, term.rows, out);
    term.Feed(out);
}

// Fills the whole terminal with text on blue, as a screen that was there before.
void FillWithText(AnsiTerm& term) {
    term.Feed("\x1b[44m\x1b[?7l");
    for (int y = 1; y <= term.rows; ++y) {
        term.Feed("\x1b[" + std::to_string(y) + "H");
        term.Feed(std::string(static_cast<size_t>(term.cols), 'Z'));
    }
    term.Feed("\x1b[0m\x1b[?7h");
    term.scrollback = 0;
}

void PutText(PcScreen& s, int x, int y, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) SetCell(s, x + static_cast<int>(i), y, static_cast<uint8_t>(text[i]), attribute);
}

// A screen like the menu's: a shaded background, a title band and a footer bar on colours
// of their own, and a window of light grey blanks with a few lines of text.
PcScreen WindowScreen(int page = 0) {
    PcScreen s = BlankScreen(0x19);
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        for (int x = 1; x <= SCREEN_COLS; ++x) SetCell(s, x, y, 0xB0, 0x19);
    }
    for (int x = 1; x <= SCREEN_COLS; ++x) {
        SetCell(s, x, 1, ' ', 0x4F);
        SetCell(s, x, SCREEN_ROWS, ' ', 0x4F);
    }
    PutText(s, 36, 1, "LANTERNS", 0x4E);
    PutText(s, 29, SCREEN_ROWS, "Press number to select", 0x4F);
    for (int y = 3; y <= 22; ++y) {
        for (int x = 5; x <= 75; ++x) SetCell(s, x, y, ' ', 0x70);
    }
    for (int line = 0; line < 5; ++line) {
        PutText(s, 8 + page, 5 + line * (2 + page), std::to_string(line + 1) + ". A document of the set", 0x70);
    }
    return s;
}

// Counts the cells of the terminal's first 25 rows whose background is not the screen's.
int WrongBackgrounds(AnsiTerm& term, const PcScreen& screen, const FrameStyle& style) {
    int wrong = 0;
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        for (int x = 1; x <= SCREEN_COLS; ++x) {
            const uint8_t attribute = screen.cells[((y - 1) * SCREEN_COLS + x - 1) * 2 + 1];
            if (!ShowsColour(term.At(x, y).bg, (attribute >> 4) & 7, style)) ++wrong;
        }
    }
    return wrong;
}

TEST(RenderErase, BlankCellsKeepTheirBackgroundWithOrWithoutBackgroundColourErase) {
    // Erasing paints the background only where the terminal promises it (bce); elsewhere
    // blank cells are written, which shows the same on a terminal that has it anyway.
    struct Case {
        const char* what;
        bool promised;  ///< the style's bce, from terminfo
        bool done;      ///< the terminal's own behaviour
    } cases[] = {
        {"promised and done", true, true},
        {"not promised, not done (screen)", false, false},
        {"not promised, done all the same (tmux)", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (ColourMode colours : {COLOURS_16, COLOURS_24BIT}) {
            const FrameStyle style{colours, true, c.promised};
            AnsiTerm term(80, 25, c.done);
            FillWithText(term);
            TerminalFrame shown{};
            int erases = 0;
            for (int page = 0; page < 3; ++page) {
                PcScreen screen = WindowScreen(page);
                Show(term, shown, screen, style);
                ExpectShows(term, screen, style);
                erases += term.erases;
                term.erases = 0;
            }
            EXPECT_EQ(erases > 0, c.promised) << "erases where bce is promised, and only there";
        }
    }
    // The fault this avoids: the same frame erased on a terminal without bce leaves the
    // window, the title band and the footer bar in the terminal's default background.
    const FrameStyle erasing{COLOURS_16, true, true};
    AnsiTerm term(80, 25, false);
    TerminalFrame shown{};
    const PcScreen screen = WindowScreen();
    Show(term, shown, screen, erasing);
    EXPECT_GT(WrongBackgrounds(term, screen, erasing), 1000);
}

TEST(RenderScrollback, NoFrameAddsToTheScrollback) {
    // Full redraws (the first frame, after the terminal was lost, a change of the 24-row
    // view), the notice of a small terminal and the plain text at the end all clear without
    // one erase of the whole screen, which VTE and tmux would copy to the scrollback first.
    for (int rows : {25, 24, 30}) {
        for (bool bce : {true, false}) {
            SCOPED_TRACE(::testing::Message() << rows << " rows, bce " << bce);
            const FrameStyle style{COLOURS_256, true, bce};
            AnsiTerm term(80, rows, bce);
            FillWithText(term);
            TerminalFrame shown{};
            for (const PcScreen& screen : {WindowScreen(), EverythingScreen(), MessageScreen(), RowScreen()}) {
                for (bool lost : {false, true}) {
                    if (lost) shown.known = false;
                    Show(term, shown, screen, style);
                    const int top = FrameTopRow(screen, rows);
                    ExpectShows(term, screen, style, top, rows == 24 ? 24 : 25);
                    EXPECT_EQ(term.scrollback, 0);
                }
            }
            std::string out;
            RenderSmallNotice(80, rows, out);
            RenderPlainText(MessageScreen(), style, 80, rows, out);
            RenderCursorAtEnd(shown, MessageScreen(), out);
            term.Feed(out);
            EXPECT_EQ(term.scrollback, 0);
        }
    }
}

TEST(RenderRows24, WhichRowIsLeftOut) {
    struct Case {
        const char* what;
        bool row1Text, row25Text;
        int terminalRows;
        int top;
    } cases[] = {
        {"25 rows show everything", true, true, 25, 1},
        {"taller terminals too", true, false, 40, 1},
        {"a size not known", true, false, 0, 1},
        {"footers on row 25: row 1 goes", true, true, 24, 2},
        {"row 25 blank, row 1 not: row 25 goes", true, false, 24, 1},
        {"both blank: row 1 goes", false, false, 24, 2},
        {"row 1 blank: row 1 goes", false, true, 24, 2},
    };
    for (const Case& c : cases) {
        PcScreen screen = BlankScreen(0x4F);  // blank but coloured rows count as blank
        if (c.row1Text) SetCell(screen, 80, 1, 'x', 0x07);
        if (c.row25Text) SetCell(screen, 1, 25, 0xC4, 0x07);
        EXPECT_EQ(FrameTopRow(screen, c.terminalRows), c.top) << c.what;
    }
}


TEST(RenderRows24, TwentyFourRowsShowRows2To25WithoutScrolling) {
    for (FrameStyle style : {FrameStyle{COLOURS_16, true, true}, FrameStyle{COLOURS_24BIT, false, false}}) {
        AnsiTerm term(80, 24, style.bce);
        TerminalFrame shown{};
        PcScreen screen = RowScreen();
        screen.cursorShape = CURSOR_NORMAL;
        screen.cursorX = 9;
        screen.cursorY = 25;
        Show(term, shown, screen, style);
        ExpectShows(term, screen, style, 2, 24);
        EXPECT_TRUE(term.cursorVisible);
        EXPECT_EQ(term.x, 9);
        EXPECT_EQ(term.y, 24);
        // A change on a row that is shown, and one on row 1, which is not.
        SetCell(screen, 50, 25, 'Z', 0x4E);
        SetCell(screen, 50, 1, 'Q', 0x4E);
        screen.cursorY = 1;  // a cursor on the row left out is not shown
        Show(term, shown, screen, style);
        ExpectShows(term, screen, style, 2, 24);
        EXPECT_FALSE(term.cursorVisible);
        // At the end, a cursor on the row left out waits below the frame: at the start of
        // the last row, for the line end that puts the prompt on a line of its own.
        std::string end;
        RenderCursorAtEnd(shown, screen, end);
        term.Feed(end);
        EXPECT_TRUE(term.cursorVisible);
        EXPECT_EQ(term.x, 1);
        EXPECT_EQ(term.y, 24);
        EXPECT_EQ(term.scrollback, 0);
    }
}

TEST(RenderRows24, AMessageScreenShowsRows1To24AndTheViewFollowsEachFrame) {
    const FrameStyle style{COLOURS_16, true, true};
    AnsiTerm term(80, 24);
    TerminalFrame shown{};
    PcScreen screen = RowScreen();
    Show(term, shown, screen, style);
    screen = MessageScreen();
    Show(term, shown, screen, style);
    ExpectShows(term, screen, style, 1, 24);
    EXPECT_TRUE(term.cursorVisible);
    EXPECT_EQ(term.x, 1);
    EXPECT_EQ(term.y, 2);
    // Back to a screen with footers: rows 2 to 25 again, every cell right.
    screen = RowScreen();
    Show(term, shown, screen, style);
    ExpectShows(term, screen, style, 2, 24);
}

struct ColourCase {
    uint8_t attribute;
    int fg16, bg16;                 ///< palette indexes the terminal reports in 16-colour mode
    uint32_t fgRgb, bgRgb;          ///< colours it reports with 24-bit colour
    bool blink;
};

TEST(RenderColours, PcColoursBecomeTheRightTerminalColours) {
    const ColourCase cases[] = {
        {0x07, 7, 0, 0xAAAAAA, 0x000000, false},   // light grey on black
        {0x1E, 11, 4, 0xFFFF55, 0x0000AA, false},  // yellow on blue: ANSI 93 on 44
        {0x4F, 15, 1, 0xFFFFFF, 0xAA0000, false},  // white on red: ANSI 97 on 41
        {0x06, 3, 0, 0xAA5500, 0x000000, false},   // brown: ANSI 33, VGA #AA5500
        {0x61, 4, 3, 0x0000AA, 0xAA5500, false},   // blue on brown
        {0x39, 12, 6, 0x5555FF, 0x00AAAA, false},  // light blue on cyan
        {0xCA, 10, 1, 0x55FF55, 0xAA0000, true},   // blinking light green on red
        {0xF0, 0, 7, 0x000000, 0xAAAAAA, true},    // blinking black on light grey
    };
    for (ColourMode colours : {COLOURS_16, COLOURS_256, COLOURS_24BIT}) {
        for (const ColourCase& c : cases) {
            FrameStyle style{colours, true, true};
            PcScreen screen = BlankScreen(c.attribute);
            SetCell(screen, 40, 13, 'X', c.attribute);
            AnsiTerm term(80, 25);
            TerminalFrame shown{};
            std::string out;
            RenderFrame(shown, screen, style, term.rows, out);
            term.Feed(out);
            for (auto [x, fgCounts] : {std::pair{40, true}, std::pair{39, false}}) {
                const TermCell& cell = term.At(x, 13);
                SCOPED_TRACE(::testing::Message() << std::hex << "attribute " << int(c.attribute) << " mode "
                                                  << int(colours) << std::dec << " column " << x);
                switch (colours) {
                case COLOURS_16:
                    if (fgCounts) {
                        EXPECT_EQ(cell.fg, c.fg16);
                    }
                    EXPECT_EQ(cell.bg, c.bg16);
                    break;
                case COLOURS_256:
                    if (fgCounts) {
                        EXPECT_TRUE(cell.fg >= 16 && CloseTo(Xterm256Rgb(cell.fg), c.fgRgb, PALETTE_256_TOLERANCE));
                    }
                    EXPECT_TRUE(cell.bg >= 16 && CloseTo(Xterm256Rgb(cell.bg), c.bgRgb, PALETTE_256_TOLERANCE));
                    break;
                case COLOURS_24BIT:
                    if (fgCounts) {
                        EXPECT_EQ(cell.fg, RGB | static_cast<int>(c.fgRgb));
                    }
                    EXPECT_EQ(cell.bg, RGB | static_cast<int>(c.bgRgb));
                    break;
                }
                if (fgCounts) {
                    EXPECT_EQ(cell.blink, c.blink);
                }
            }
        }
    }
}

TEST(RenderColours, The256ColourEntriesKeepTheVgaColoursApart) {
    int entries[16];
    for (int pc = 0; pc < 16; ++pc) {
        entries[pc] = Palette256Entry(pc);
        // Never one of the first 16 entries, which the terminal's settings may change.
        ASSERT_GE(entries[pc], 16) << pc;
        ASSERT_LT(entries[pc], 256) << pc;
        EXPECT_TRUE(CloseTo(Xterm256Rgb(entries[pc]), VGA[pc], PALETTE_256_TOLERANCE)) << pc;
        for (int other = 0; other < pc; ++other) EXPECT_NE(entries[pc], entries[other]) << pc << " " << other;
    }
    auto channel = [](uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); };
    // Brown stays brown: red well above green, green well above blue; not dark yellow.
    const uint32_t brown = Xterm256Rgb(entries[6]);
    EXPECT_GT(channel(brown, 16), channel(brown, 8) + 48);
    EXPECT_GT(channel(brown, 8), channel(brown, 0) + 48);
    // Light grey stays distinctly darker than white, and lighter than dark grey.
    const uint32_t lightGrey = Xterm256Rgb(entries[7]);
    const uint32_t darkGrey = Xterm256Rgb(entries[8]);
    const uint32_t white = Xterm256Rgb(entries[15]);
    for (int shift : {16, 8, 0}) {
        EXPECT_LE(channel(lightGrey, shift) + 64, channel(white, shift));
        EXPECT_LE(channel(darkGrey, shift) + 64, channel(lightGrey, shift));
    }
}

TEST(RenderGlyphs, WithoutUtf8BoxesAndShadesBecomeAscii) {
    const std::pair<uint8_t, char> cases[] = {
        {0xC9, '+'}, {0xCD, '-'}, {0xBA, '|'}, {0xC4, '-'}, {0xB3, '|'}, {0xDA, '+'}, {0xB0, '.'},
        {0xB1, ':'}, {0xB2, '%'}, {0xDB, '#'}, {0xDC, '_'}, {0xDD, '['}, {0xDE, ']'}, {0xDF, '"'},
        {0x82, 'e'}, {0x00, ' '}, {0xFF, ' '}, {'A', 'A'},
    };
    for (auto [pc, ascii] : cases) EXPECT_EQ(AsciiStandIn(pc), ascii) << int(pc);
    // Shades, the full block and the half blocks: each its own stand-in, none a box's.
    const uint8_t blocks[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF};
    for (uint8_t a : blocks) {
        for (uint8_t b : blocks) {
            if (a != b) {
                EXPECT_NE(AsciiStandIn(a), AsciiStandIn(b)) << int(a) << " " << int(b);
            }
        }
        for (uint8_t box : {0xC4, 0xB3, 0xC5}) EXPECT_NE(AsciiStandIn(a), AsciiStandIn(box)) << int(a);
    }
    for (int c = 0; c < 256; ++c) {
        char a = AsciiStandIn(static_cast<uint8_t>(c));
        EXPECT_TRUE(a >= 0x20 && a < 0x7f) << c;
    }
}

std::string RowText(AnsiTerm& term, int y) {
    std::string text;
    for (int x = 1; x <= term.cols; ++x) text += static_cast<char>(term.At(x, y).glyph);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(RenderSmall, TheNoticeNamesTheSizeAndTheSizeAccepted) {
    struct Case {
        int cols, rows;
        const char* first;
        const char* third;  ///< where there is a third row
    } cases[] = {
        {60, 20, "The terminal is too small: 60x20.", "Press Esc to quit."},
        {79, 24, "The terminal is too small: 79x24.", "Press Esc to quit."},
        {80, 23, "The terminal is too small: 80x23.", "Press Esc to quit."},
        {40, 3, "The terminal is too small: 40x3.", "Press Esc to quit."},
        {40, 2, "The terminal is too small: 40x2.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        AnsiTerm term(c.cols, c.rows, false);
        FillWithText(term);
        std::string out;
        RenderSmallNotice(c.cols, c.rows, out);
        term.Feed(out);
        EXPECT_EQ(RowText(term, 1), c.first);
        EXPECT_EQ(RowText(term, 2), "Please make it at least 80x24.");
        if (c.third != nullptr) {
            EXPECT_EQ(RowText(term, 3), c.third);
        }
        for (int y = c.third != nullptr ? 4 : 3; y <= c.rows; ++y) EXPECT_EQ(RowText(term, y), "") << "row " << y;
        EXPECT_EQ(term.At(c.cols, 1), TermCell{});
        EXPECT_EQ(term.At(c.cols, c.rows), TermCell{});
        EXPECT_FALSE(term.cursorVisible);
        EXPECT_EQ(term.scrollback, 0);
    }
}

TEST(RenderSmall, PlainTextKeepsTheLastMessageReadable) {
    PcScreen screen = BlankScreen(0x07);
    const char* message = "SHELL ERROR : Can't load file BKGND.SHL.";
    for (size_t i = 0; message[i] != '\0'; ++i) SetCell(screen, static_cast<int>(i) + 1, 1, message[i], 0x07);
    SetCell(screen, 1, 3, 0xC9, 0x07);
    AnsiTerm term(30, 10);
    FillWithText(term);
    std::string out;
    RenderPlainText(screen, FrameStyle{COLOURS_16, true, false}, 30, 10, out);
    term.Feed(out);
    EXPECT_EQ(RowText(term, 2), "");
    EXPECT_EQ(RowText(term, 10), "");
    EXPECT_EQ(term.scrollback, 0);
    std::string row1;
    for (int x = 1; x <= 30; ++x) row1 += static_cast<char>(term.At(x, 1).glyph);
    EXPECT_EQ(row1, std::string(message).substr(0, 30));  // cut to the terminal's width
    EXPECT_EQ(term.At(1, 3).glyph, 0x2554u);              // ╔
    EXPECT_TRUE(term.cursorVisible);
    EXPECT_EQ(term.x, 1);
    EXPECT_EQ(term.y, 4);  // the line below the last one with text
}

}  // namespace

// Turning video memory into terminal output: one buffer per frame, only the changed cells.
//
// Pure: these routines build bytes and never touch the terminal, so tests can read their
// output back through an ANSI interpreter.
#pragma once

#include <cstdint>
#include <string>

#include "machine/console.h"
#include "machine/pc.h"

/// How colours are sent to the terminal.
enum ColourMode : uint8_t {
    COLOURS_16,     ///< the 16 ANSI colours: the terminal's own palette decides the shades
    COLOURS_256,    ///< the nearest entries of the 256-colour palette's fixed part
    COLOURS_24BIT,  ///< the exact VGA palette
};

/// How the terminal is to be drawn on.
struct FrameStyle {
    ColourMode colours;
    bool utf8;  ///< the terminal takes UTF-8: real glyphs; else ASCII stand-ins
    bool bce;   ///< erasing fills cells with the current background (terminfo's bce); else
                ///< with the terminal's default one, and blank cells are written as spaces
};

/// Rows of the terminal a frame needs: all 25, or 24 with one row of the screen left out.
constexpr int FRAME_MIN_ROWS = SCREEN_ROWS - 1;

/// What the terminal shows, as far as the renderer knows. Zero-initialised it knows nothing,
/// and the next frame clears the terminal and paints every cell.
struct TerminalFrame {
    bool known;                   ///< false: the terminal's content is unknown
    int top;                      ///< the screen row shown on the terminal's first row
    int rows;                     ///< screen rows shown: 25, or 24 on a terminal of 24 rows
    uint8_t cells[SCREEN_BYTES];  ///< character, attribute per cell, as last drawn
    bool cursorShown;             ///< the cursor was left visible (at cursorX, cursorY)
    int cursorX;                  ///< 1..80, where the visible cursor was left
    int cursorY;                  ///< 1..25, screen row
};

/// The screen row that a terminal of terminalRows rows shows on its first row. With 25 rows
/// or more (or a size not known, 0) that is row 1. With 24 rows it is row 2, so that row 25
/// with the footers and key hints stays, except when row 25 is all blank and row 1 is not
/// (a message that starts at the top of a cleared screen): then row 1, and row 25 is left out.
int FrameTopRow(const PcScreen& screen, int terminalRows);

/// True when the PC cursor's row is one of the screen rows top..top+rows-1 that the terminal
/// shows.
bool CursorRowShown(const PcScreen& screen, int top, int rows);

/// Appends what brings the terminal (terminalRows rows, 0 when not known) from `shown` to
/// `screen`, and updates `shown`. Nothing at all when neither what the cells look like nor
/// the visible cursor changed. Cells are drawn with autowrap off and the cursor hidden; runs
/// of blank cells are erased (ECH) rather than written where style.bce allows and that is
/// shorter. A terminal whose content is not known is cleared first, and its scrollback left
/// as it was. Afterwards autowrap is on, colours are reset and the cursor stands at the PC
/// cursor, visible unless its shape is CURSOR_HIDDEN or its row is not shown.
void RenderFrame(TerminalFrame& shown, const PcScreen& screen, const FrameStyle& style, int terminalRows,
                 std::string& out);

/// Appends the colour change from attribute `from` to attribute `to` (SGR); from -1 means the
/// terminal's colours are unknown, so every part is set.
void RenderAttribute(int from, uint8_t to, const FrameStyle& style, std::string& out);

/// Appends the cursor move to the PC cursor's place on the terminal as `shown` left it, and
/// shows the cursor. A cursor on a row that is not shown goes to the start of the last shown
/// row: the prompt that follows belongs on a line of its own below the frame.
void RenderCursorAtEnd(const TerminalFrame& shown, const PcScreen& screen, std::string& out);

/// The 256-colour palette entry nearest to a PC colour (0..15). Only the fixed entries
/// 16..255 are used: the first 16 are the terminal's own and may be set to anything.
int Palette256Entry(int pcColour);

/// Appends the notice shown instead of the screen on a terminal of cols x rows, smaller than
/// 80x24: the terminal cleared (its scrollback as it was), the message at the top left (its
/// third line, that Esc quits, where there is a third row), the cursor hidden.
void RenderSmallNotice(int cols, int rows, std::string& out);

/// Appends the screen's text as plain lines for a terminal of cols x rows too small for the
/// screen: the terminal cleared (its scrollback as it was), then rows 1 up to the last one that is not blank (at most
/// rows - 1 of them), each cut to cols columns and its trailing blanks; the cursor visible at
/// the start of the line below. Used at the end, so that a last message can still be read.
void RenderPlainText(const PcScreen& screen, const FrameStyle& style, int cols, int rows, std::string& out);

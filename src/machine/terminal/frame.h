// Turning video memory into terminal output: one buffer per frame, only the changed cells.
//
// Pure: these routines build bytes and never touch the terminal, so tests can read their
// output back through an ANSI interpreter.
#pragma once

#include <cstdint>
#include <string>

#include "machine/console.h"
#include "machine/pc.h"

/// How the terminal is to be drawn on.
struct FrameStyle {
    bool trueColour;  ///< 24-bit colour is announced: the exact VGA palette; else 16 ANSI colours
    bool utf8;        ///< the terminal takes UTF-8: real glyphs; else ASCII stand-ins
};

/// What the terminal shows, as far as the renderer knows. Zero-initialised it knows nothing,
/// and the next frame clears the terminal and paints every cell.
struct TerminalFrame {
    bool known;                   ///< false: the terminal's content is unknown
    uint8_t cells[SCREEN_BYTES];  ///< character, attribute per cell, as last drawn
    bool cursorShown;             ///< the cursor was left visible (at cursorX, cursorY)
    int cursorX;                  ///< 1..80, where the visible cursor was left
    int cursorY;                  ///< 1..25
};

/// Appends what brings the terminal from `shown` to `screen`, and updates `shown`. Nothing at
/// all when neither the cells nor the visible cursor changed. Cells are drawn with autowrap
/// off and the cursor hidden; afterwards autowrap is on, colours are reset and the cursor
/// stands at the PC cursor, visible unless its shape is CURSOR_HIDDEN.
void RenderFrame(TerminalFrame& shown, const PcScreen& screen, const FrameStyle& style, std::string& out);

/// Appends the colour change from attribute `from` to attribute `to` (SGR); from -1 means the
/// terminal's colours are unknown, so every part is set.
void RenderAttribute(int from, uint8_t to, const FrameStyle& style, std::string& out);

/// Appends the notice shown instead of the screen on a terminal of cols x rows, smaller than
/// 80x25: the terminal cleared, the message at the top left, the cursor hidden.
void RenderSmallNotice(int cols, int rows, std::string& out);

/// Appends the screen's text as plain lines for a terminal of cols x rows too small for the
/// screen: the terminal cleared, then rows 1 up to the last one that is not blank (at most
/// rows - 1 of them), each cut to cols columns and its trailing blanks; the cursor visible at
/// the start of the line below. Used at the end, so that a last message can still be read.
void RenderPlainText(const PcScreen& screen, const FrameStyle& style, int cols, int rows, std::string& out);

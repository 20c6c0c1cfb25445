// The VGA's glyphs for the page, made at build time from the font and with the code that
// shltool render --png draws with, so that the page and the tool agree dot for dot.
#pragma once

#include <cstdint>

/// Scan lines of a glyph, and dots of a cell: 9-dot cells as the VGA draws its text mode.
constexpr int WEB_GLYPH_LINES = 16;
constexpr int WEB_CELL_DOTS = 9;

/// For each code page 437 byte, its 16 scan lines from the top; each the cell's 9 dots, the
/// leftmost in bit 8.
extern const uint16_t WEB_GLYPHS[256 * WEB_GLYPH_LINES];

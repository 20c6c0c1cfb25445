// The IBM VGA 8x16 text-mode glyphs, rasterised from the pixel font of the fonts-pc package,
// read when it runs. The font is that package's, under CC-BY-SA-4.0, not part of this project.
#pragma once

#include <cstdint>
#include <string>

constexpr int GLYPH_WIDTH = 8;   // dots of a glyph; a 9-dot cell adds one column
constexpr int GLYPH_HEIGHT = 16; // scan lines of a glyph and of a cell

/// The 256 glyphs of code page 437: for each byte, 16 rows from the top, bit 7 the leftmost dot.
struct VgaFont {
    uint8_t rows[256][GLYPH_HEIGHT];
};

/// The dots of scan line `line` of a character in a cell cellWidth (9 or 8) dots wide, the
/// leftmost in bit cellWidth - 1. In 9-dot cells the ninth dot repeats the eighth for the
/// line-drawing characters 0xC0-0xDF and is background for all others, as on the VGA.
uint16_t VgaCellDots(const VgaFont& font, uint8_t character, int line, int cellWidth);

/// The font file to use: SHLTOOL_VGA_FONT from the environment when set, else the build's
/// (where fonts-pc puts its Px_IBM_VGA8.ttf).
std::string VgaFontPath();

/// Rasterises every glyph of the font at path with FreeType, monochrome, unhinted, at its
/// design size of 16 pixels, where each of its square outline pixels covers exactly one dot.
/// Fails (false, with the reason in error) when the file cannot be read, lacks a glyph of the
/// code page, or a glyph does not fall exactly within an 8x16 cell.
bool LoadVgaFont(const std::string& path, VgaFont& font, std::string& error);

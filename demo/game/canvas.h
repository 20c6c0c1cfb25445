// A screen built off-line in the layout of video memory, then shown in one piece. Writing
// through the console would scroll the whole screen up after the bottom-right cell.
#pragma once

#include <cstdint>
#include <string_view>

#include "machine/console.h"

/// One 80x25 screen: character, attribute per cell, row by row from the top left.
struct Canvas {
    uint8_t cells[SCREEN_BYTES];  ///< the layout of text video memory
};

/// Every cell a space in attribute.
void CanvasClear(Canvas& canvas, uint8_t attribute);
/// Writes text's bytes literally from column x, row y (1-based) in attribute; cells beyond
/// column 80, and positions off the screen, are left out.
void CanvasPut(Canvas& canvas, int x, int y, uint8_t attribute, std::string_view text);
/// Writes count copies of character from column x, row y (1-based), clipped like CanvasPut.
void CanvasFill(Canvas& canvas, int x, int y, int count, uint8_t character, uint8_t attribute);
/// Copies the canvas into video memory.
void CanvasShow(const Canvas& canvas);

/*
 * Draws text and runs of characters into an off-screen cell buffer, clipping anything off the
 * screen, and copies the whole buffer to the console at once.
 */
#include "game/canvas.h"

namespace {

// Converts 1-based positions to a byte offset, two bytes per cell: column 3, row 1 gives offset 4.
void PutCell(Canvas& canvas, int x, int y, uint8_t character, uint8_t attribute) {
    if (x < 1 || x > SCREEN_COLS || y < 1 || y > SCREEN_ROWS) return;
    uint8_t* cell = canvas.cells + ((y - 1) * SCREEN_COLS + (x - 1)) * 2;
    cell[0] = character;
    cell[1] = attribute;
}

}  // namespace

void CanvasClear(Canvas& canvas, uint8_t attribute) {
    for (int y = 1; y <= SCREEN_ROWS; ++y)
        CanvasFill(canvas, 1, y, SCREEN_COLS, ' ', attribute);
}

void CanvasPut(Canvas& canvas, int x, int y, uint8_t attribute, std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i)
        PutCell(canvas, x + static_cast<int>(i), y, static_cast<uint8_t>(text[i]), attribute);
}

void CanvasFill(Canvas& canvas, int x, int y, int count, uint8_t character, uint8_t attribute) {
    for (int i = 0; i < count; ++i)
        PutCell(canvas, x + i, y, character, attribute);
}

// Sends every cell in one call, so a frame appears whole.
void CanvasShow(const Canvas& canvas) {
    ConWriteScreen(canvas.cells, SCREEN_BYTES);
}

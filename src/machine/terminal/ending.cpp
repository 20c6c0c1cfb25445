/*
 * Decides whether the shell's prompt needs a line end first: only a cursor at column 1 of a shown,
 * all-blank row lets it start there.
 */
#include "machine/terminal/ending.h"

#include "machine/console.h"
#include "machine/terminal/frame.h"

bool EndNeedsFreshLine(const PcScreen& screen, int top, int rows) {
    if (!CursorRowShown(screen, top, rows)) return true;
    if (screen.cursorX != 1) return true;
    const uint8_t* row = screen.cells + (screen.cursorY - 1) * SCREEN_COLS * 2;
    for (int x = 0; x < SCREEN_COLS; ++x) {
        uint8_t c = row[x * 2];
        // Space, 0 and 255 all count as blank, as in the frame renderer.
        if (c != ' ' && c != 0 && c != 255) return true;
    }
    return false;
}

#include "machine/terminal/ending.h"

#include "machine/console.h"

bool EndNeedsFreshLine(const PcScreen& screen) {
    if (screen.cursorX != 1) return true;
    if (screen.cursorY < 1 || screen.cursorY > SCREEN_ROWS) return false;
    const uint8_t* row = screen.cells + (screen.cursorY - 1) * SCREEN_COLS * 2;
    for (int x = 0; x < SCREEN_COLS; ++x) {
        uint8_t c = row[x * 2];
        if (c != ' ' && c != 0 && c != 255) return true;
    }
    return false;
}

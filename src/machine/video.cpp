// Video memory, the current attribute and the cursor: the console operations of text mode 3.
#include <cstdarg>
#include <cstring>

#include "machine/console.h"
#include "machine/format.h"
#include "machine/host.h"
#include "machine/pc.h"
#include "machine/reset.h"

namespace {

// The text-mode cells as character and attribute byte pairs, with the cursor held 1-based;
// backdrop is set to a copy of the cells whenever the whole screen is blanked or loaded.
PcScreen screen;
uint8_t attribute = 0x07;

// Afterwards the backdrop matches the blank cells.
void BlankScreen(uint8_t attr) {
    for (int i = 0; i < SCREEN_BYTES; i += 2) {
        screen.cells[i] = ' ';
        screen.cells[i + 1] = attr;
    }
    std::memcpy(screen.backdrop, screen.cells, SCREEN_BYTES);
}

// Moves rows 2 to the last up by one and blanks the freed last row with the current attribute, not
// with 0x07.
void ScrollUp() {
    std::memmove(screen.cells, screen.cells + SCREEN_COLS * 2, (SCREEN_ROWS - 1) * SCREEN_COLS * 2);
    uint8_t* last = screen.cells + (SCREEN_ROWS - 1) * SCREEN_COLS * 2;
    for (int x = 0; x < SCREEN_COLS; ++x) {
        last[x * 2] = ' ';
        last[x * 2 + 1] = attribute;
    }
}

void LineFeed() {
    // Past the last row the screen scrolls and the cursor stays on the last row.
    if (++screen.cursorY > SCREEN_ROWS) {
        ScrollUp();
        screen.cursorY = SCREEN_ROWS;
    }
}

}  // namespace

PcScreen& PcVideo() { return screen; }
uint8_t PcAttribute() { return attribute; }

// Unlike ConSetTextMode, this also puts the attribute back to 0x07.
void PcResetVideo() {
    attribute = 0x07;
    BlankScreen(0x07);
    screen.cursorX = 1;
    screen.cursorY = 1;
    screen.cursorShape = CURSOR_NORMAL;
}

void ConSetTextMode() {
    BlankScreen(0x07);
    screen.cursorX = 1;
    screen.cursorY = 1;
    screen.cursorShape = CURSOR_NORMAL;
}

void ConClear() {
    BlankScreen(attribute);
    screen.cursorX = 1;
    screen.cursorY = 1;
}

void ConSetTextColor(PcColor color) {
    // Keeps the background (bits 4 to 6) and takes the colour's low nibble and bit 7; attribute
    // 0x17 with colour 0x0E gives 0x10 | 0x0E = 0x1E.
    attribute = static_cast<uint8_t>((attribute & 0x70) | (color & 0x8F));
}

void ConSetBackColor(PcColor color) {
    // Only colours 0 to 7 fit; attribute 0x07 with colour 9 gives 0x07 | (1 << 4) = 0x17.
    attribute = static_cast<uint8_t>((attribute & 0x8F) | ((color & 7) << 4));
}

void ConSetAttr(int attr) { attribute = static_cast<uint8_t>(attr); }

void ConGotoXY(int x, int y) {
    // A position off the screen leaves the cursor where it was.
    if (x < 1 || x > SCREEN_COLS || y < 1 || y > SCREEN_ROWS) return;
    screen.cursorX = x;
    screen.cursorY = y;
}

void ConWrite(const char* bytes, int count) {
    for (int i = 0; i < count; ++i) {
        auto c = static_cast<uint8_t>(bytes[i]);
        switch (c) {
        case '\r':
            screen.cursorX = 1;
            break;
        case '\n':
            LineFeed();
            break;
        case '\b':
            if (screen.cursorX > 1) --screen.cursorX;
            break;
        case '\a':
            break;
        default: {
            // Cell offset for cursor (3, 2) is (SCREEN_COLS + 2) * 2.
            uint8_t* cell = screen.cells + ((screen.cursorY - 1) * SCREEN_COLS + screen.cursorX - 1) * 2;
            cell[0] = c;
            cell[1] = attribute;
            // Writing the last column wraps to column 1 of the next line, which scrolls when on
            // the last row.
            if (++screen.cursorX > SCREEN_COLS) {
                screen.cursorX = 1;
                LineFeed();
            }
        }
        }
    }
}

void ConPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    ConWrite(text.data(), static_cast<int>(text.size()));
}

void ConSetCursor(int shape) {
    // Any shape other than CURSOR_HIDDEN becomes CURSOR_NORMAL.
    screen.cursorShape = shape == CURSOR_HIDDEN ? CURSOR_HIDDEN : CURSOR_NORMAL;
    // A cursor change is the moment a screen is complete (the title screen, for one): show it.
    HostPresent();
}

void ConWriteScreen(const void* source, int count) {
    if (count <= 0) return;
    // A short source replaces only the first count bytes, but the backdrop still takes every cell.
    if (count > SCREEN_BYTES) count = SCREEN_BYTES;
    std::memcpy(screen.cells, source, static_cast<size_t>(count));
    std::memcpy(screen.backdrop, screen.cells, SCREEN_BYTES);
}

// The frame renderer: video memory to ANSI escape sequences.
#include "machine/terminal/frame.h"

#include <cstring>

#include "machine/terminal/glyphs.h"

namespace {

// The 16 colours of the VGA text palette, as 0xRRGGBB. Colour 6 is brown, not dark yellow.
constexpr uint32_t VGA_PALETTE[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

constexpr char HIDE_CURSOR[] = "\x1b[?25l";
constexpr char SHOW_CURSOR[] = "\x1b[?25h";
constexpr char AUTOWRAP_OFF[] = "\x1b[?7l";
constexpr char AUTOWRAP_ON[] = "\x1b[?7h";
constexpr char RESET_COLOURS[] = "\x1b[0m";
constexpr char CLEAR_ALL[] = "\x1b[0m\x1b[H\x1b[2J";

// The PC numbers colours blue = 1, green = 2, red = 4; ANSI numbers them red = 1, green = 2,
// blue = 4.
int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

void AppendRgb(std::string& out, int selector, int colour) {
    uint32_t rgb = VGA_PALETTE[colour];
    out += std::to_string(selector);
    out += ";2;";
    AppendNumber(out, static_cast<int>(rgb >> 16));
    out += ';';
    AppendNumber(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    AppendNumber(out, static_cast<int>(rgb & 0xFF));
}

void AppendForeground(std::string& out, int colour, const FrameStyle& style) {
    if (style.trueColour) {
        AppendRgb(out, 38, colour);
    } else {
        AppendNumber(out, (colour & 8 ? 90 : 30) + AnsiColour(colour & 7));
    }
}

void AppendBackground(std::string& out, int colour, const FrameStyle& style) {
    if (style.trueColour) {
        AppendRgb(out, 48, colour);
    } else {
        AppendNumber(out, 40 + AnsiColour(colour));
    }
}

void MoveTo(std::string& out, int x, int y) {
    out += "\x1b[";
    AppendNumber(out, y);
    out += ';';
    AppendNumber(out, x);
    out += 'H';
}

// Moves the terminal's cursor to (x, y) for the next cell, as cheaply as the known position
// allows. curX, curY: where the terminal's cursor is, 0 when not known.
void Reach(std::string& out, int& curX, int& curY, int x, int y) {
    if (curY == y && curX == x) return;
    if (curY == y && curX > 0 && x > curX) {
        out += "\x1b[";
        if (x - curX > 1) AppendNumber(out, x - curX);
        out += 'C';
    } else {
        MoveTo(out, x, y);
    }
    curX = x;
    curY = y;
}

bool IsBlank(uint8_t c) { return c == ' ' || c == 0 || c == 255; }

}  // namespace

void RenderAttribute(int from, uint8_t to, const FrameStyle& style, std::string& out) {
    size_t start = out.size();
    out += "\x1b[";
    auto part = [&] {
        if (out.size() > start + 2) out += ';';
    };
    if (from < 0) {
        out += '0';
    }
    if (from < 0 || (from & 0x0F) != (to & 0x0F)) {
        part();
        AppendForeground(out, to & 0x0F, style);
    }
    if (from < 0 || (from & 0x70) != (to & 0x70)) {
        part();
        AppendBackground(out, (to >> 4) & 7, style);
    }
    if ((from < 0 && (to & 0x80)) || (from >= 0 && (from & 0x80) != (to & 0x80))) {
        part();
        out += (to & 0x80) ? "5" : "25";
    }
    out += 'm';
}

void RenderFrame(TerminalFrame& shown, const PcScreen& screen, const FrameStyle& style, std::string& out) {
    const bool wantCursor = screen.cursorShape != CURSOR_HIDDEN;
    const bool fresh = !shown.known;
    if (!fresh && std::memcmp(shown.cells, screen.cells, SCREEN_BYTES) == 0) {
        // Cells as they were: only the visible cursor can need a change.
        if (wantCursor && (!shown.cursorShown || shown.cursorX != screen.cursorX ||
                           shown.cursorY != screen.cursorY)) {
            MoveTo(out, screen.cursorX, screen.cursorY);
            if (!shown.cursorShown) out += SHOW_CURSOR;
        } else if (!wantCursor && shown.cursorShown) {
            out += HIDE_CURSOR;
        }
        shown.cursorShown = wantCursor;
        shown.cursorX = screen.cursorX;
        shown.cursorY = screen.cursorY;
        return;
    }

    out += HIDE_CURSOR;
    out += AUTOWRAP_OFF;
    if (fresh) out += CLEAR_ALL;
    int pen = -1;  // the terminal's current attribute, -1 when not set by this frame
    int curX = 0;
    int curY = 0;
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        for (int x = 1; x <= SCREEN_COLS; ++x) {
            int i = ((y - 1) * SCREEN_COLS + (x - 1)) * 2;
            uint8_t c = screen.cells[i];
            uint8_t a = screen.cells[i + 1];
            if (!fresh && shown.cells[i] == c && shown.cells[i + 1] == a) continue;
            Reach(out, curX, curY, x, y);
            if (pen != a) {
                RenderAttribute(pen, a, style, out);
                pen = a;
            }
            AppendGlyph(out, c, style.utf8);
            // With autowrap off the cursor stays in column 80 after writing there.
            curX = x < SCREEN_COLS ? x + 1 : 0;
        }
    }
    std::memcpy(shown.cells, screen.cells, SCREEN_BYTES);
    shown.known = true;

    out += RESET_COLOURS;
    out += AUTOWRAP_ON;
    if (wantCursor) {
        MoveTo(out, screen.cursorX, screen.cursorY);
        out += SHOW_CURSOR;
    }
    shown.cursorShown = wantCursor;
    shown.cursorX = screen.cursorX;
    shown.cursorY = screen.cursorY;
}

void RenderSmallNotice(int cols, int rows, std::string& out) {
    out += HIDE_CURSOR;
    out += CLEAR_ALL;
    out += "The terminal is too small: ";
    AppendNumber(out, cols);
    out += 'x';
    AppendNumber(out, rows);
    out += ".\r\nPlease make it at least 80x25.\r\n";
}

void RenderPlainText(const PcScreen& screen, const FrameStyle& style, int cols, int rows, std::string& out) {
    out += CLEAR_ALL;
    int width = cols < SCREEN_COLS ? cols : SCREEN_COLS;
    int lastRow = 0;
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        for (int x = 1; x <= SCREEN_COLS; ++x) {
            if (!IsBlank(screen.cells[((y - 1) * SCREEN_COLS + x - 1) * 2])) lastRow = y;
        }
    }
    if (lastRow > rows - 1) lastRow = rows - 1;
    for (int y = 1; y <= lastRow; ++y) {
        const uint8_t* row = screen.cells + (y - 1) * SCREEN_COLS * 2;
        int end = width;
        while (end > 0 && IsBlank(row[(end - 1) * 2])) --end;
        for (int x = 0; x < end; ++x) AppendGlyph(out, row[x * 2], style.utf8);
        out += "\r\n";
    }
    out += SHOW_CURSOR;
}

// The frame renderer: video memory to ANSI escape sequences.
//
// Only sequences that every terminal of the xterm family and the Linux console know are used:
// CUP, CUF, CR, LF, ECH, EL, ED, SGR, and the private modes for autowrap and the cursor.
//
// Erasing (ECH) fills cells with the current background colour only on a terminal with
// background-colour erase (terminfo's bce: xterm, st, VTE, Konsole, the Linux console); the
// others (screen, tmux, kitty, vt100) fill them with their default background, so there a
// run of blank cells is written as spaces.
//
// The scrollback: no frame adds to it. LF is used only where it cannot scroll, and the
// terminal is never cleared with one erase of the whole screen, which VTE (ED 2) and tmux
// (ED 2, and ED 0 from the home position) copy into the scrollback first: row 1 is erased
// by EL and the rest by ED 0 from row 2, which every terminal erases in place.
#include "machine/terminal/frame.h"

#include <cstring>

#include "machine/palette.h"
#include "machine/terminal/glyphs.h"

namespace {

constexpr char HIDE_CURSOR[] = "\x1b[?25l";
constexpr char SHOW_CURSOR[] = "\x1b[?25h";
constexpr char AUTOWRAP_OFF[] = "\x1b[?7l";
constexpr char AUTOWRAP_ON[] = "\x1b[?7h";
constexpr char RESET_COLOURS[] = "\x1b[0m";
// In the terminal's default colours, which every terminal erases with alike; the cursor ends
// at the home position.
constexpr char CLEAR_IN_PLACE[] = "\x1b[0m\x1b[H\x1b[K\x1b[2H\x1b[J\x1b[H";

constexpr int ROW_BYTES = SCREEN_COLS * 2;

// Colour values of the terminal's pen besides 0..15: its default colour after SGR 0, and a
// part that this frame does not care about.
constexpr int PEN_DEFAULT = -2;
constexpr int PEN_ANY = -1;

// The fixed part of the 256-colour palette: a 6x6x6 colour cube (16..231) and a grey ramp of
// 24 steps (232..255).
constexpr int CUBE_FIRST = 16;
constexpr int GREY_FIRST = 232;
constexpr int PALETTE_ENTRIES = 256;

constexpr uint32_t Palette256Rgb(int entry) {
    if (entry >= GREY_FIRST) {
        uint32_t v = static_cast<uint32_t>(8 + 10 * (entry - GREY_FIRST));
        return v << 16 | v << 8 | v;
    }
    int i = entry - CUBE_FIRST;
    auto level = [](int step) { return static_cast<uint32_t>(step == 0 ? 0 : 55 + 40 * step); };
    return level(i / 36) << 16 | level(i / 6 % 6) << 8 | level(i % 6);
}

constexpr int Channel(uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

constexpr int Distance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift : {16, 8, 0}) {
        int c = Channel(a, shift) - Channel(b, shift);
        d += c * c;
    }
    return d;
}

constexpr int Nearest256(uint32_t rgb) {
    int best = CUBE_FIRST;
    for (int entry = CUBE_FIRST; entry < PALETTE_ENTRIES; ++entry) {
        if (Distance(Palette256Rgb(entry), rgb) < Distance(Palette256Rgb(best), rgb)) best = entry;
    }
    return best;
}

struct Palette256 {
    int entry[16];
};

constexpr Palette256 MakePalette256() {
    Palette256 p{};
    for (int c = 0; c < 16; ++c) p.entry[c] = Nearest256(VGA_PALETTE[c]);
    return p;
}

constexpr Palette256 VGA_IN_256 = MakePalette256();

// The PC numbers colours blue = 1, green = 2, red = 4; ANSI numbers them red = 1, green = 2,
// blue = 4.
int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

void AppendNumber(std::string& out, int n) { out += std::to_string(n); }

int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

void AppendRgb(std::string& out, int selector, int colour) {
    uint32_t rgb = VGA_PALETTE[colour];
    out += std::to_string(selector);
    out += ";2;";
    AppendNumber(out, Channel(rgb, 16));
    out += ';';
    AppendNumber(out, Channel(rgb, 8));
    out += ';';
    AppendNumber(out, Channel(rgb, 0));
}

// A colour as SGR parameters: the text colour (0..15) or the background (0..7).
void AppendColour(std::string& out, int colour, bool foreground, const FrameStyle& style) {
    switch (style.colours) {
    case COLOURS_24BIT:
        AppendRgb(out, foreground ? 38 : 48, colour);
        break;
    case COLOURS_256:
        out += foreground ? "38;5;" : "48;5;";
        AppendNumber(out, VGA_IN_256.entry[colour]);
        break;
    case COLOURS_16:
        AppendNumber(out, foreground ? (colour & 8 ? 90 : 30) + AnsiColour(colour & 7) : 40 + AnsiColour(colour));
        break;
    }
}

void MoveTo(std::string& out, int x, int y) {
    out += "\x1b[";
    AppendNumber(out, y);
    out += ';';
    AppendNumber(out, x);
    out += 'H';
}

// CSI n C, or CSI C for one column.
void Forward(std::string& out, int n) {
    out += "\x1b[";
    if (n > 1) AppendNumber(out, n);
    out += 'C';
}

int ForwardLength(int n) { return n > 1 ? 3 + Digits(n) : 3; }

// The terminal while a frame is written to it: its SGR state and its cursor.
struct Pen {
    int fg;     ///< 0..15, PEN_DEFAULT
    int bg;     ///< 0..7, PEN_DEFAULT
    int blink;  ///< 0 or 1
};

struct FrameWriter {
    std::string& out;
    const FrameStyle& style;
    bool lineFeeds;  ///< LF never scrolls: the terminal is known to hold every shown row
    Pen pen;
    int curX;  ///< terminal column of the cursor, 0 when not known
    int curY;  ///< terminal row of the cursor, 0 when not known
};

// Moves the cursor to (x, y) for the next cell by the shortest of the moves that the known
// position allows.
void Reach(FrameWriter& w, int x, int y) {
    if (w.curY == y && w.curX == x) return;
    std::string best;
    MoveTo(best, x, y);
    std::string other;
    if (w.curY == y && w.curX > 0 && x > w.curX) {
        Forward(other, x - w.curX);
    } else if (w.curY == y || (w.lineFeeds && w.curY > 0 && y == w.curY + 1)) {
        other = w.curY == y ? "\r" : "\r\n";
        if (x > 1) Forward(other, x - 1);
    }
    w.out += !other.empty() && other.size() < best.size() ? other : best;
    w.curX = x;
    w.curY = y;
}

// Brings the pen to the colours asked for; PEN_ANY for a part that may stay as it is.
void SetPen(FrameWriter& w, int fg, int bg, int blink) {
    std::string parts;
    auto part = [&] {
        if (!parts.empty()) parts += ';';
    };
    if (fg != PEN_ANY && w.pen.fg != fg) {
        part();
        AppendColour(parts, fg, true, w.style);
        w.pen.fg = fg;
    }
    if (w.pen.bg != bg) {
        part();
        AppendColour(parts, bg, false, w.style);
        w.pen.bg = bg;
    }
    if (blink != PEN_ANY && w.pen.blink != blink) {
        part();
        parts += blink ? "5" : "25";
        w.pen.blink = blink;
    }
    if (parts.empty()) return;
    w.out += "\x1b[";
    w.out += parts;
    w.out += 'm';
}

bool IsBlank(uint8_t c) { return c == ' ' || c == 0 || c == 255; }

// What a cell looks like: a blank cell shows only its background.
unsigned Look(const uint8_t* cell) {
    if (IsBlank(cell[0])) return 0x10000u | ((cell[1] & 0x70u) << 4);
    return cell[0] | static_cast<unsigned>(cell[1]) << 8;
}

int Background(uint8_t attribute) { return (attribute >> 4) & 7; }

// Writes the cells of one row that the terminal does not show yet. A run of blank cells of
// one background is erased in place (ECH) when the terminal erases with the background and
// that is shorter than writing spaces.
void WriteRow(FrameWriter& w, const uint8_t* row, const uint8_t* before, bool fresh, int y) {
    auto differs = [&](int x) { return fresh || Look(row + (x - 1) * 2) != Look(before + (x - 1) * 2); };
    int x = 1;
    while (x <= SCREEN_COLS) {
        if (!differs(x)) {
            ++x;
            continue;
        }
        const uint8_t c = row[(x - 1) * 2];
        const uint8_t a = row[(x - 1) * 2 + 1];
        Reach(w, x, y);
        if (!IsBlank(c)) {
            SetPen(w, a & 0x0F, Background(a), (a & 0x80) ? 1 : 0);
            AppendGlyph(w.out, c, w.style.utf8);
            // With autowrap off the cursor stays in column 80 after writing there.
            w.curX = x < SCREEN_COLS ? x + 1 : 0;
            ++x;
            continue;
        }
        // The run goes on over blank cells of the same background; it ends with the last
        // cell that needs drawing.
        const int bg = Background(a);
        int last = x;
        for (int e = x + 1; e <= SCREEN_COLS; ++e) {
            const uint8_t* cell = row + (e - 1) * 2;
            if (!IsBlank(cell[0]) || Background(cell[1]) != bg) break;
            if (differs(e)) last = e;
        }
        const int n = last - x + 1;
        const bool nextAdjacent = last < SCREEN_COLS && differs(last + 1);
        const int eraseCost = (n > 1 ? 3 + Digits(n) : 3) + (nextAdjacent ? ForwardLength(n) : 0);
        SetPen(w, PEN_ANY, bg, PEN_ANY);
        if (w.style.bce && eraseCost < n) {
            w.out += "\x1b[";
            if (n > 1) AppendNumber(w.out, n);
            w.out += 'X';  // the cursor stays where the run begins
        } else {
            w.out.append(static_cast<size_t>(n), ' ');
            w.curX = last < SCREEN_COLS ? last + 1 : 0;
        }
        x = last + 1;
    }
}

int ShownRows(int terminalRows) { return terminalRows == FRAME_MIN_ROWS ? FRAME_MIN_ROWS : SCREEN_ROWS; }

bool RowBlank(const PcScreen& screen, int y) {
    const uint8_t* row = screen.cells + (y - 1) * ROW_BYTES;
    for (int x = 0; x < SCREEN_COLS; ++x) {
        if (!IsBlank(row[x * 2])) return false;
    }
    return true;
}

// The cursor as the terminal should show it: visible, and on a shown row.
bool CursorVisible(const PcScreen& screen, int top, int rows) {
    return screen.cursorShape != CURSOR_HIDDEN && CursorRowShown(screen, top, rows);
}

bool SameLook(const TerminalFrame& shown, const PcScreen& screen) {
    for (int y = shown.top; y < shown.top + shown.rows; ++y) {
        const int start = (y - 1) * ROW_BYTES;
        for (int i = start; i < start + ROW_BYTES; i += 2) {
            if (Look(shown.cells + i) != Look(screen.cells + i)) return false;
        }
    }
    return true;
}

void UpdateCursor(TerminalFrame& shown, const PcScreen& screen, bool visible, std::string& out) {
    const int y = screen.cursorY - shown.top + 1;
    if (visible && (!shown.cursorShown || shown.cursorX != screen.cursorX || shown.cursorY != screen.cursorY)) {
        MoveTo(out, screen.cursorX, y);
        if (!shown.cursorShown) out += SHOW_CURSOR;
    } else if (!visible && shown.cursorShown) {
        out += HIDE_CURSOR;
    }
    shown.cursorShown = visible;
    shown.cursorX = screen.cursorX;
    shown.cursorY = screen.cursorY;
}

}  // namespace

int Palette256Entry(int pcColour) { return VGA_IN_256.entry[pcColour & 15]; }

bool CursorRowShown(const PcScreen& screen, int top, int rows) {
    return screen.cursorY >= top && screen.cursorY < top + rows;
}

int FrameTopRow(const PcScreen& screen, int terminalRows) {
    if (ShownRows(terminalRows) == SCREEN_ROWS) return 1;
    return RowBlank(screen, SCREEN_ROWS) && !RowBlank(screen, 1) ? 1 : 2;
}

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
        AppendColour(out, to & 0x0F, true, style);
    }
    if (from < 0 || (from & 0x70) != (to & 0x70)) {
        part();
        AppendColour(out, (to >> 4) & 7, false, style);
    }
    if ((from < 0 && (to & 0x80)) || (from >= 0 && (from & 0x80) != (to & 0x80))) {
        part();
        out += (to & 0x80) ? "5" : "25";
    }
    out += 'm';
}

void RenderFrame(TerminalFrame& shown, const PcScreen& screen, const FrameStyle& style, int terminalRows,
                 std::string& out) {
    const int rows = ShownRows(terminalRows);
    const int top = FrameTopRow(screen, terminalRows);
    const bool fresh = !shown.known || shown.top != top || shown.rows != rows;
    const bool wantCursor = CursorVisible(screen, top, rows);
    if (!fresh && SameLook(shown, screen)) {
        // Every cell looks as it did: only the visible cursor can need a change.
        std::memcpy(shown.cells, screen.cells, SCREEN_BYTES);
        UpdateCursor(shown, screen, wantCursor, out);
        return;
    }

    out += HIDE_CURSOR;
    out += AUTOWRAP_OFF;
    FrameWriter w{out, style, terminalRows >= rows, {PEN_DEFAULT, PEN_DEFAULT, 0}, 0, 0};
    if (fresh) {
        out += CLEAR_IN_PLACE;
        w.curX = 1;
        w.curY = 1;
    }
    for (int ty = 1; ty <= rows; ++ty) {
        const int offset = (top + ty - 2) * ROW_BYTES;
        WriteRow(w, screen.cells + offset, shown.cells + offset, fresh, ty);
    }
    std::memcpy(shown.cells, screen.cells, SCREEN_BYTES);
    shown.known = true;
    shown.top = top;
    shown.rows = rows;

    if (w.pen.fg != PEN_DEFAULT || w.pen.bg != PEN_DEFAULT || w.pen.blink != 0) out += RESET_COLOURS;
    out += AUTOWRAP_ON;
    if (wantCursor) {
        MoveTo(out, screen.cursorX, screen.cursorY - top + 1);
        out += SHOW_CURSOR;
    }
    shown.cursorShown = wantCursor;
    shown.cursorX = screen.cursorX;
    shown.cursorY = screen.cursorY;
}

void RenderCursorAtEnd(const TerminalFrame& shown, const PcScreen& screen, std::string& out) {
    const int top = shown.top > 0 ? shown.top : 1;
    const int rows = shown.rows > 0 ? shown.rows : SCREEN_ROWS;
    if (CursorRowShown(screen, top, rows)) {
        MoveTo(out, screen.cursorX, screen.cursorY - top + 1);
    } else {
        MoveTo(out, 1, rows);
    }
    out += SHOW_CURSOR;
}

void RenderSmallNotice(int cols, int rows, std::string& out) {
    out += HIDE_CURSOR;
    out += CLEAR_IN_PLACE;
    out += "The terminal is too small: ";
    AppendNumber(out, cols);
    out += 'x';
    AppendNumber(out, rows);
    // The second line by a cursor move: a line feed on the last row would scroll.
    out += ".\x1b[2HPlease make it at least ";
    AppendNumber(out, SCREEN_COLS);
    out += 'x';
    AppendNumber(out, FRAME_MIN_ROWS);
    out += '.';
    if (rows >= 3) out += "\x1b[3HPress Esc to quit.";
}

void RenderPlainText(const PcScreen& screen, const FrameStyle& style, int cols, int rows, std::string& out) {
    out += CLEAR_IN_PLACE;
    int width = cols < SCREEN_COLS ? cols : SCREEN_COLS;
    int lastRow = 0;
    for (int y = 1; y <= SCREEN_ROWS; ++y) {
        if (!RowBlank(screen, y)) lastRow = y;
    }
    if (lastRow > rows - 1) lastRow = rows - 1;
    for (int y = 1; y <= lastRow; ++y) {
        const uint8_t* row = screen.cells + (y - 1) * ROW_BYTES;
        int end = width;
        while (end > 0 && IsBlank(row[(end - 1) * 2])) --end;
        for (int x = 0; x < end; ++x) AppendGlyph(out, row[x * 2], style.utf8);
        out += "\r\n";
    }
    out += SHOW_CURSOR;
}

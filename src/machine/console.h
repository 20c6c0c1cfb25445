// Console and keyboard of the PC in 80x25 colour text mode.
//
// Columns are 1..80 and rows 1..25. An attribute byte is background * 16 + text colour
// (+128 for blink). Characters are bytes of code page 437.
#pragma once

#include <cstdint>

constexpr int SCREEN_COLS = 80;
constexpr int SCREEN_ROWS = 25;
constexpr int SCREEN_BYTES = SCREEN_COLS * SCREEN_ROWS * 2;  // 4000: character, attribute per cell

/// The 16 text colours. A background takes the first eight only. A byte wide, so that a colour
/// byte read from a text or a file, whatever its value, is a PcColor (the setters below say
/// which of its bits count).
enum PcColor : uint8_t {
    COLOR_BLACK,
    COLOR_BLUE,
    COLOR_GREEN,
    COLOR_CYAN,
    COLOR_RED,
    COLOR_MAGENTA,
    COLOR_BROWN,
    COLOR_LIGHTGRAY,
    COLOR_DARKGRAY,
    COLOR_LIGHTBLUE,
    COLOR_LIGHTGREEN,
    COLOR_LIGHTCYAN,
    COLOR_LIGHTRED,
    COLOR_LIGHTMAGENTA,
    COLOR_YELLOW,
    COLOR_WHITE,
};

/// The attribute byte of text in colour text on background back, without blink.
constexpr uint8_t MakeAttr(PcColor back, PcColor text) { return static_cast<uint8_t>(back << 4 | text); }

constexpr int CURSOR_HIDDEN = 0;
constexpr int CURSOR_NORMAL = 2;

/// Sets video mode 3: every cell blank (space, attribute 0x07), cursor at 1,1 and shown.
/// The current attribute is kept.
void ConSetTextMode();
/// Blanks every cell in the current attribute and puts the cursor at 1,1.
void ConClear();
/// Text colour = color & 15, blink = color & 128; the background is kept.
void ConSetTextColor(PcColor color);
/// Background = color & 7; text colour and blink are kept.
void ConSetBackColor(PcColor color);
/// Sets the whole current attribute byte.
void ConSetAttr(int attribute);
/// Moves the cursor to column x, row y (1-based). Off-screen positions are ignored.
void ConGotoXY(int x, int y);
/// Writes formatted text (%s, %d) at the cursor in the current attribute. Wraps after
/// column 80 and scrolls the screen up below row 25; CR, LF, BS and BEL are controls.
void ConPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Writes bytes literally at the cursor, with the same rules as ConPrint.
void ConWrite(const char* bytes, int count);
/// 0 hides the cursor, 2 shows the normal underline cursor.
void ConSetCursor(int shape);
/// Copies count bytes (character, attribute per cell) into video memory from the top-left cell.
/// Counts above 4000 are clipped to the screen.
void ConWriteScreen(const void* source, int count);

/// Codes that KeyGet returns for keys the programs read.
constexpr int KEY_EXTENDED_PREFIX = 0;  ///< an extended key: its scan code comes next
constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;

/// Scan codes of the extended keys, the byte after KEY_EXTENDED_PREFIX.
constexpr int SCAN_HOME = 71, SCAN_UP = 72, SCAN_PGUP = 73, SCAN_LEFT = 75, SCAN_RIGHT = 77, SCAN_END = 79,
              SCAN_DOWN = 80, SCAN_PGDN = 81, SCAN_INS = 82, SCAN_DEL = 83;

/// Waits for a key without echo. Returns its code, or 0 for an extended key whose scan code
/// the next call returns.
int KeyGet();
/// Non-zero when a key is waiting; the key is not taken.
int KeyPressed();

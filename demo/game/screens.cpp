/*
 * Draws the game's two screens onto a canvas: the title, with the story and the arguments the
 * program received, and a courtyard being played. Each public function clears the whole canvas and
 * draws the top and bottom bars through DrawBars, so nothing is kept between calls and every
 * screen is redrawn from what it is given. The courtyard frames the grid with DrawBox, draws every
 * lantern with DrawLantern at its cell's corner, then fills a side panel at PANEL_X and an
 * optional message below the grid.
 */
#include "game/screens.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint8_t ATTR_BAR = MakeAttr(COLOR_BLUE, COLOR_WHITE);       // the top and bottom bars
constexpr uint8_t ATTR_TITLE = MakeAttr(COLOR_BLUE, COLOR_YELLOW);    // the game's name in the top bar
constexpr uint8_t ATTR_TEXT = MakeAttr(COLOR_BLACK, COLOR_LIGHTGRAY);
constexpr uint8_t ATTR_BRIGHT = MakeAttr(COLOR_BLACK, COLOR_WHITE);
constexpr uint8_t ATTR_HEAD = MakeAttr(COLOR_BLACK, COLOR_LIGHTCYAN);  // headings
constexpr uint8_t ATTR_GLOW = MakeAttr(COLOR_BLACK, COLOR_YELLOW);     // burning lanterns and good news
constexpr uint8_t ATTR_FRAME = MakeAttr(COLOR_BLACK, COLOR_BROWN);     // the courtyard wall
constexpr uint8_t ATTR_DARK = MakeAttr(COLOR_BLACK, COLOR_DARKGRAY);   // cold lanterns and strings
// DrawLantern ORs this with the black-background attributes below, so the cursor's cell keeps
// their foreground over this background.
constexpr uint8_t CURSOR_BACK = MakeAttr(COLOR_BLUE, COLOR_BLACK);    // the background under the lantern at the cursor

// Code page 437 glyphs.
constexpr char BLOCK = '\xDB', UPPER_HALF = '\xDF';
constexpr char LEFT_HALF = '\xDD', RIGHT_HALF = '\xDE', LIGHT_SHADE = '\xB0';

constexpr int CELL_WIDTH = 7;   // columns per lantern
constexpr int CELL_HEIGHT = 3;  // rows per lantern
constexpr int GRID_X = 6;       // column of the grid's first cell
constexpr int GRID_Y = 5;       // row of the grid's first cell
constexpr int PANEL_X = 47;     // column of the side panel

void DrawBars(Canvas& canvas, const char* right, const char* bottom) {
    CanvasFill(canvas, 1, 1, SCREEN_COLS, ' ', ATTR_BAR);
    CanvasPut(canvas, 3, 1, ATTR_TITLE, "LANTERN NIGHT");
    // The right-hand text ends at column 78: the 19 characters of "Tamarind Publishing" start at
    // 79 - 19 = 60 and fill 60 to 78.
    CanvasPut(canvas, 79 - static_cast<int>(std::strlen(right)), 1, ATTR_BAR, right);
    CanvasFill(canvas, 1, 25, SCREEN_COLS, ' ', ATTR_BAR);
    CanvasPut(canvas, 3, 25, ATTR_BAR, bottom);
}

// A double-line frame with its corners at (x0, y0) and (x1, y1): each horizontal run fills the x1
// - x0 - 1 cells between the corners, and the sides cover the rows strictly between y0 and y1.
void DrawBox(Canvas& canvas, int x0, int y0, int x1, int y1, uint8_t attribute) {
    CanvasFill(canvas, x0 + 1, y0, x1 - x0 - 1, '\xCD', attribute);
    CanvasFill(canvas, x0 + 1, y1, x1 - x0 - 1, '\xCD', attribute);
    for (int y = y0 + 1; y < y1; ++y) {
        CanvasPut(canvas, x0, y, attribute, "\xBA");
        CanvasPut(canvas, x1, y, attribute, "\xBA");
    }
    CanvasPut(canvas, x0, y0, attribute, "\xC9");
    CanvasPut(canvas, x1, y0, attribute, "\xBB");
    CanvasPut(canvas, x0, y1, attribute, "\xC8");
    CanvasPut(canvas, x1, y1, attribute, "\xBC");
}

// One lantern in its CELL_WIDTH by CELL_HEIGHT cell at (x, y): the string on the top row at x + 3,
// the body on the middle row at x + 1 to x + 5, the base on the bottom row at x + 2 to x + 4, and
// at the cursor two arrows at x and x + 6.
void DrawLantern(Canvas& canvas, int x, int y, bool lit, bool cursor) {
    // Away from the cursor back is 0, so the attributes ORed with it below stand as they are.
    uint8_t back = cursor ? CURSOR_BACK : 0;
    for (int row = 0; row < CELL_HEIGHT; ++row)
        CanvasFill(canvas, x, y + row, CELL_WIDTH, ' ', back);
    CanvasPut(canvas, x + 3, y, back | ATTR_DARK, "\xB3");  // the string it hangs from
    uint8_t body = back | (lit ? ATTR_GLOW : ATTR_DARK);
    // The body's edges are half blocks that face inward, so the lantern looks round.
    std::string middle =
        std::string(1, RIGHT_HALF) + std::string(3, lit ? BLOCK : LIGHT_SHADE) + LEFT_HALF;
    CanvasPut(canvas, x + 1, y + 1, body, middle);
    CanvasPut(canvas, x + 2, y + 2, back | (lit ? ATTR_FRAME : ATTR_DARK),
              std::string(3, UPPER_HALF));
    if (cursor) {
        CanvasPut(canvas, x, y + 1, back | ATTR_BRIGHT, "\x10");
        CanvasPut(canvas, x + CELL_WIDTH - 1, y + 1, back | ATTR_BRIGHT, "\x11");
    }
}

}  // namespace

void DrawTitle(Canvas& canvas, int argc, const char* const argv[]) {
    CanvasClear(canvas, ATTR_TEXT);
    DrawBars(canvas, "Tamarind Publishing", "Any key: begin the night     Esc: leave");
    static const char* const story[] = {
        "Midnight is near in the hill town of Vellamor, and the Night of Lanterns",
        "cannot begin until every paper lantern in its nine courtyards burns.",
        "The lanterns are tied together with oiled string: touch one, and it and",
        "its four neighbours flip together, the lit ones going out and the dark",
        "ones catching fire. Light all twenty-five to open the next courtyard.",
    };
    int y = 3;
    for (const char* line : story)
        CanvasPut(canvas, 5, y++, ATTR_TEXT, line);

    // argv[0] is not counted or listed; the rows start with argv[1].
    int count = argc - 1;
    char line[96];
    std::snprintf(line, sizeof line, "Arguments received from the shell: %d", count);
    CanvasPut(canvas, 5, 10, ATTR_HEAD, line);
    // Up to TITLE_ARG_ROWS arguments all get a row; with more, one row is kept for the sum. For 12
    // arguments: 8 are listed on rows 11 to 18, and row 19 reads "... and 4 more".
    int shown = count <= TITLE_ARG_ROWS ? count : TITLE_ARG_ROWS - 1;
    for (int i = 1; i <= shown; ++i) {
        std::snprintf(line, sizeof line, "%4d  ", i);
        CanvasPut(canvas, 5, 10 + i, ATTR_TEXT, line);
        // The argument itself goes in byte for byte; the canvas cuts it at the screen's edge.
        CanvasPut(canvas, 11, 10 + i, ATTR_BRIGHT, argv[i] != nullptr ? argv[i] : "");
    }
    if (shown < count) {
        std::snprintf(line, sizeof line, "      ... and %d more", count - shown);
        CanvasPut(canvas, 5, 10 + TITLE_ARG_ROWS, ATTR_TEXT, line);
    }
    CanvasPut(canvas, 5, 21, ATTR_GLOW,
              "Launch check passed: the shell's token and /NODR are in place.");
    CanvasPut(canvas, 5, 23, ATTR_BRIGHT,
              "Press any key to enter the first courtyard, or Esc to leave.");
}

void DrawCourtyard(Canvas& canvas, const Play& play, const char* message) {
    CanvasClear(canvas, ATTR_TEXT);
    char line[96];
    std::snprintf(line, sizeof line, "Courtyard %d of %d", play.number, COURTYARDS);
    DrawBars(canvas, "Tamarind Publishing",
             "Arrows: move   Space: touch   R: start again   Esc: leave");
    // The frame leaves one blank column on each side of the grid (it stands at GRID_X - 2 and one
    // column past the last cell) but touches the rows just above the first cell and just below the
    // last.
    DrawBox(canvas, GRID_X - 2, GRID_Y - 1, GRID_X + BOARD_SIDE * CELL_WIDTH + 1,
            GRID_Y + BOARD_SIDE * CELL_HEIGHT, ATTR_FRAME);
    for (int y = 0; y < BOARD_SIDE; ++y)
        for (int x = 0; x < BOARD_SIDE; ++x)
            DrawLantern(canvas, GRID_X + x * CELL_WIDTH, GRID_Y + y * CELL_HEIGHT,
                        play.board.lit[y][x], x == play.x && y == play.y);

    // line still holds the courtyard heading formatted above; it has to be written here before the
    // next snprintf reuses the buffer.
    CanvasPut(canvas, PANEL_X, 4, ATTR_HEAD, line);
    std::snprintf(line, sizeof line, "Lanterns burning  %2d of %d", BoardLitCount(play.board),
                  BOARD_SIDE * BOARD_SIDE);
    CanvasPut(canvas, PANEL_X, 6, ATTR_TEXT, line);
    std::snprintf(line, sizeof line, "Touches so far    %2d", play.moves);
    CanvasPut(canvas, PANEL_X, 7, ATTR_TEXT, line);
    static const char* const help[] = {
        "Touch a lantern and it flips,",
        "together with the lanterns just",
        "above, below, left and right of",
        "it. Make every lantern burn.",
        "",
        "Arrows or 8 2 4 6  move",
        "Space or Enter     touch",
        "R                  start again",
        "Esc                leave",
    };
    int y = 10;
    for (const char* text : help)
        CanvasPut(canvas, PANEL_X, y++, ATTR_TEXT, text);

    if (message != nullptr) {
        // Without an LF the whole message is one line on row 22; with one, the text before it goes
        // on row 22 and everything after it on row 23.
        const char* split = std::strchr(message, '\n');
        std::string first = split != nullptr ? std::string(message, split) : std::string(message);
        CanvasPut(canvas, GRID_X - 2, 22, ATTR_GLOW, first);
        if (split != nullptr) CanvasPut(canvas, GRID_X - 2, 23, ATTR_BRIGHT, split + 1);
    }
}

// Screens of drawings and of screen files: fitting a drawing to the 80x25 screen, and the
// screen file's bytes.
#include <cstring>

#include "machine/console.h"
#include "present/background.h"
#include "screen_art.h"
#include "shltool.h"

std::string PictureSize(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

std::string ScreenFileBytes(const ScreenImage& screen) {
    // sizeof counts the literal's terminating NUL, hence the - 1; the assert keeps the written
    // header the same length the shell skips.
    static_assert(sizeof SCREEN_FILE_HEADER - 1 == BACKGROUND_HEADER, "the header is the one the shell skips");
    return std::string(SCREEN_FILE_HEADER, BACKGROUND_HEADER) +
           std::string(reinterpret_cast<const char*>(screen.cells), SCREEN_BYTES);
}

// No length is checked here: loaded must hold at least BACKGROUND_HEADER + SCREEN_BYTES bytes.
ScreenImage ScreenOfFile(const std::string& loaded) {
    ScreenImage screen;
    std::memcpy(screen.cells, loaded.data() + BACKGROUND_HEADER, SCREEN_BYTES);
    return screen;
}

bool FitToScreen(const ArtPicture& picture, bool strict, ScreenImage& screen, std::vector<std::string>& notes,
                 std::string& error) {
    // The size is checked before any cell is read, because a picture larger than the screen may
    // come with empty cells.
    if (picture.width > SCREEN_COLS || picture.height > SCREEN_ROWS) {
        error = "it is " + PictureSize(picture.width, picture.height) +
                " (columns x rows): a screen is 80x25 at most; cut it to size in the editor";
        return false;
    }
    // Every cell is blanked first, so cells the picture does not reach stay light grey on black.
    for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS; ++i) {
        screen.cells[i * 2] = BLANK_CHARACTER;
        screen.cells[i * 2 + 1] = BLANK_ATTRIBUTE;
    }
    int bright = 0, firstX = 0, firstY = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Picture rows are picture.width cells long and screen rows SCREEN_COLS: in a
            // 40-column picture, x=3, y=2 is at byte (2*40+3)*2=166 there and at (2*80+3)*2=326 on
            // the screen.
            const size_t from = (static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)) * 2;
            const uint8_t attribute = picture.cells[from + 1];
            screen.cells[(y * SCREEN_COLS + x) * 2] = picture.cells[from];
            screen.cells[(y * SCREEN_COLS + x) * 2 + 1] = attribute;
            // Bit 7 counts only when the picture means it as a bright background; bright++ == 0
            // keeps the 1-based place of the first such cell alone.
            if (picture.iceColours && (attribute & 0x80) && bright++ == 0) {
                firstX = x + 1;
                firstY = y + 1;
            }
        }
    // Being short in either direction is enough: 80x10 and 40x25 are both noted.
    if (picture.width < SCREEN_COLS || picture.height < SCREEN_ROWS)
        notes.push_back("it is " + PictureSize(picture.width, picture.height) +
                        " (columns x rows): padded to 80x25 with blank cells (light grey on black)");
    if (bright > 0) {
        const std::string what = "it uses bright backgrounds (iCE colours) in " + Count(static_cast<uint64_t>(bright)) +
                                 (bright == 1 ? " cell" : " cells") + ", the first at row " + std::to_string(firstY) +
                                 ", column " + std::to_string(firstX);
        // With strict the same count and place become the error instead of a note.
        if (strict) {
            error = what + ": the VGA shows them blinking on the dark background (--strict refuses them)";
            return false;
        }
        notes.push_back(what + ": the VGA runs with blink on, so they show as blinking text on the dark form of "
                               "their background");
    }
    return true;
}

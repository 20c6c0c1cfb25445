// The display: the one record of what the terminal shows.
#include "machine/terminal/display.h"

#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "machine/console.h"
#include "machine/pc.h"
#include "machine/terminal/frame.h"
#include "machine/terminal/signals.h"
#include "machine/terminal/tty.h"

namespace {

struct Display {
    FrameStyle style;     ///< colours and glyphs the terminal takes
    TerminalFrame shown;  ///< what the terminal shows of the 80x25 screen
    int cols;             ///< terminal size; 0 when it does not say
    int rows;
    bool small;           ///< smaller than 80x24: the notice stands instead of the screen
    bool noticeShown;     ///< the notice for the current size is on the terminal
};
Display display;

bool TakesUtf8() {
    // Only to learn the codeset: the program itself keeps the "C" locale for the rest.
    const char* before = std::setlocale(LC_CTYPE, nullptr);
    std::string keep = before != nullptr ? before : "C";
    bool utf8 = false;
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        utf8 = codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
    }
    std::setlocale(LC_CTYPE, keep.c_str());
    return utf8;
}

bool TakesTrueColour() {
    const char* colorterm = std::getenv("COLORTERM");
    return colorterm != nullptr && (strcasecmp(colorterm, "truecolor") == 0 || strcasecmp(colorterm, "24bit") == 0);
}

void MeasureAndForget() {
    TtySize(display.cols, display.rows);
    // A terminal that does not tell its size (0 x 0) gets the screen and the benefit of the doubt.
    display.small = display.cols > 0 && display.rows > 0 &&
                    (display.cols < SCREEN_COLS || display.rows < FRAME_MIN_ROWS);
    display.shown.known = false;
    display.shown.cursorShown = false;
    display.noticeShown = false;
}

void Write(const std::string& out, bool hangUpOnFailure) {
    if (out.empty()) return;
    if (!TtyWrite(out) && hangUpOnFailure) SignalsHangUp();
}

}  // namespace

void DisplayStart() {
    display = Display{};
    display.style.utf8 = TakesUtf8();
    display.style.colours = TakesTrueColour() ? COLOURS_24BIT : COLOURS_16;
    MeasureAndForget();
}

void DisplayService() {
    SignalEvents events = SignalsTake();
    if (events.resumed) TtyResume();
    if (events.resumed || events.resized) MeasureAndForget();
}

void DisplayPresent() {
    std::string out;
    if (display.small) {
        if (display.noticeShown) return;
        RenderSmallNotice(display.cols, display.rows, out);
        display.noticeShown = true;
    } else {
        RenderFrame(display.shown, PcVideo(), display.style, display.rows, out);
    }
    Write(out, true);
}

void DisplayForget() { MeasureAndForget(); }

bool DisplaySmall() { return display.small; }

void DisplayFinish() {
    const PcScreen& screen = PcVideo();
    std::string out;
    if (display.small) {
        RenderPlainText(screen, display.style, display.cols, display.rows, out);
        display.noticeShown = false;  // should the screen be needed again
    } else {
        RenderFrame(display.shown, screen, display.style, display.rows, out);
        // The prompt that follows belongs where the PC's cursor is, as it did on DOS (below
        // a fatal message, say); hidden or not, the terminal gets its cursor back.
        RenderCursorAtEnd(display.shown, screen, out);
        display.shown.cursorShown = true;
        display.shown.cursorX = screen.cursorX;
        display.shown.cursorY = screen.cursorY;
    }
    Write(out, false);
}

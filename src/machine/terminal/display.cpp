// The display: the one record of what the terminal shows.
#include "machine/terminal/display.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "machine/console.h"
#include "machine/pc.h"
#include "machine/terminal/capabilities.h"
#include "machine/terminal/ending.h"
#include "machine/terminal/frame.h"
#include "machine/terminal/signals.h"
#include "machine/terminal/startup.h"
#include "machine/terminal/tty.h"

namespace {

struct Display {
    FrameStyle style;     ///< colours and glyphs the terminal takes
    TerminalFrame shown;  ///< what the terminal shows of the 80x25 screen
    int cols;             ///< terminal size; 0 when it does not say
    int rows;
    bool small;           ///< smaller than 80x24: the notice stands instead of the screen
    bool noticeShown;     ///< the notice for the current size is on the terminal
    int askedCols;        ///< > 0: the window was asked to become askedCols x 25
    int64_t askedAtMs;    ///< when it was asked (monotonic)
    bool windowChanged;   ///< it did: the end puts it back to askedCols x 24
    bool leaveBlank;      ///< the end leaves a terminal too small blank, not the screen's text
    TerminalClock clock;  ///< the session's, for the time of the request
};
Display display;

int64_t NowMs() { return display.clock.nowNs() / 1000000; }

void ForgetResizeRequest() {
    display.askedCols = 0;
    display.windowChanged = false;
    TtySetWindowUndo("");
}

// Keeps track of the window-size request: once the window is as asked, soon after the
// request, the undo is set for every way out; a size the user gives it is theirs (the size
// asked for too, given after the terminal let the request pass), and nothing is undone.
void FollowResizeRequest() {
    if (display.askedCols <= 0) return;
    switch (FollowResize(display.askedCols, display.windowChanged, display.cols, display.rows,
                         NowMs() - display.askedAtMs)) {
    case RESIZE_ANSWERED:
        display.windowChanged = true;
        TtySetWindowUndo(WindowSizeRequest(display.askedCols, FRAME_MIN_ROWS));
        break;
    case RESIZE_FORGET:
        ForgetResizeRequest();
        break;
    case RESIZE_PENDING:
        break;
    }
}

void MeasureAndForget() {
    TtySize(display.cols, display.rows);
    // A terminal that does not tell its size (0 x 0) gets the screen and the benefit of the doubt.
    display.small = display.cols > 0 && display.rows > 0 &&
                    (display.cols < SCREEN_COLS || display.rows < FRAME_MIN_ROWS);
    display.shown.known = false;
    display.shown.cursorShown = false;
    display.noticeShown = false;
    FollowResizeRequest();
}

void Write(const std::string& out, bool hangUpOnFailure) {
    if (out.empty()) return;
    if (!TtyWrite(out) && hangUpOnFailure) SignalsHangUp();
}

}  // namespace

StartupReplies DisplayStart(const TerminfoEntry& entry, const TerminalClock& clock) {
    display = Display{};
    display.clock = clock;
    display.style.utf8 = LocaleTakesUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
    display.style.bce = entry.bce;
    ColourFacts facts{std::getenv("COLORTERM"), std::getenv("TERM"), entry.colours, false};
    TtySize(display.cols, display.rows);
    // One row short: ask for the missing row, where the terminal lets a program do that.
    const bool oneRowShort = display.cols >= SCREEN_COLS && display.rows == FRAME_MIN_ROWS;
    StartupAsk ask{WorthAskingForRgb(facts), oneRowShort ? display.cols : 0};
    StartupReplies replies{};
    if (ask.rgb || ask.resizeCols > 0) replies = StartupRoundTrip(ask, clock);
    facts.readsBackRgb = replies.readsBackRgb;
    display.style.colours = ChooseColours(facts);
    display.askedCols = ask.resizeCols;
    display.askedAtMs = NowMs();
    MeasureAndForget();
    return replies;
}

void DisplayService() {
    SignalEvents events = SignalsTake();
    if (events.resumed) {
        TtyResume();
        // A stop put the window back as it was: ask again, unless the user has given it a
        // size of their own meanwhile, which stays.
        if (display.windowChanged) {
            int cols = 0;
            int rows = 0;
            TtySize(cols, rows);
            const int asked = display.askedCols;
            ForgetResizeRequest();
            if (cols == asked && (rows == FRAME_MIN_ROWS || rows == SCREEN_ROWS)) {
                display.askedCols = asked;
                display.askedAtMs = NowMs();
                Write(WindowSizeRequest(asked, SCREEN_ROWS), true);
            }
        }
    }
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

void DisplayLeaveBlank() { display.leaveBlank = true; }

bool DisplayEndNeedsFreshLine() {
    if (display.small) return false;
    const int top = display.shown.top > 0 ? display.shown.top : 1;
    const int rows = display.shown.rows > 0 ? display.shown.rows : SCREEN_ROWS;
    return EndNeedsFreshLine(PcVideo(), top, rows);
}

void DisplayFinish() {
    const PcScreen& screen = PcVideo();
    std::string out;
    if (display.small) {
        static const PcScreen BLANK{};
        RenderPlainText(display.leaveBlank ? BLANK : screen, display.style, display.cols, display.rows, out);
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

// The terminal for shltool preview, from the terminal binding's pieces.
#include "preview_terminal.h"

#include <poll.h>

#include <cstdlib>

#include "machine/console.h"
#include "machine/terminal/display.h"
#include "machine/terminal/session.h"
#include "machine/terminal/terminal_clock.h"
#include "machine/terminal/tty.h"

namespace {

bool taken = false;  // the terminal is the preview's: raw mode, modes set, display started

}  // namespace

bool PreviewTerminalStart(std::string& error) {
    if (!TtyOpen()) {
        error = "there is no terminal: shltool preview shows the screen on the controlling terminal";
        return false;
    }
    std::string problems;
    if (!TerminalTake(RealTerminalClock(), problems)) {
        error = problems;
        return false;
    }
    taken = true;
    std::atexit(PreviewTerminalEnd);
    return true;
}

void PreviewTerminalShow(const PcScreen& screen) {
    PcScreen& video = PcVideo();
    video = screen;
    // The cursor would only stand in the way of the picture; at the end it goes below it.
    video.cursorShape = CURSOR_HIDDEN;
    video.cursorX = 1;
    video.cursorY = SCREEN_ROWS;
    DisplayService();
    DisplayPresent();
}

KeyboardWake PreviewTerminalWait(int fd, int timeoutMs) { return KeyboardWaitFor(fd, POLLIN, timeoutMs); }

int PreviewTerminalKey() { return PcQueuedKeys() > 0 ? KeyGet() : -1; }

void PreviewTerminalRedraw() { DisplayForget(); }

void PreviewTerminalEnd() {
    if (!taken) return;
    taken = false;
    TerminalGiveBack();
}

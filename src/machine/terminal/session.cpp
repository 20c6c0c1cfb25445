#include "machine/terminal/session.h"

#include <cstdlib>

#include "machine/terminal/display.h"
#include "machine/terminal/key_modes.h"
#include "machine/terminal/keyboard.h"
#include "machine/terminal/signals.h"
#include "machine/terminal/terminfo.h"
#include "machine/terminal/tty.h"

bool TerminalTake(const TerminalClock& clock, std::string& problems) {
    problems = SignalsInstall();
    const TerminfoEntry entry = TerminfoRead(std::getenv("TERM"));
    KeyboardTakeModes(ChooseKeyModes(entry));
    const std::string raw = TtyRawMode();
    if (!raw.empty()) {
        problems += raw;
        return false;
    }
    KeyboardTake(DisplayStart(entry, clock), clock);
    return true;
}

void TerminalGiveBack() {
    DisplayService();
    DisplayFinish();
    // The calling shell's prompt starts on a line of its own, whatever the last message
    // ended with; the line end goes to the terminal, never into standard output.
    if (DisplayEndNeedsFreshLine()) TtyWrite("\r\n");
    TtyUndoWindow();
    TtyRestoreModes();
}

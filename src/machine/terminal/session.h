// Taking the controlling terminal for the PC's screen and keyboard, and giving it back at the
// end: the steps every program on the terminal's screen goes through (the terminal binding,
// shltool preview), in the order that keeps a failure from leaving the terminal raw.
#pragma once

#include <string>

#include "machine/terminal/terminal_clock.h"

/// Takes the opened terminal (TtyOpen): the signal handlers that give it back on every way
/// out, the keyboard's modes from the terminal's terminfo entry, raw mode, and the display
/// with its start-up question, whose leftover input goes to the keyboard. Returns false when
/// raw mode could not be set; problems holds what failed (handlers that could not be
/// installed are reported even when the terminal was taken). Everything on the terminal that
/// waits or reads the time does it on `clock`.
bool TerminalTake(const TerminalClock& clock, std::string& problems);

/// Gives the terminal back at the end of the run: the last frame out, the prompt's line
/// started where the frame left it needing one, a window the start-up grew given its size
/// back, the terminal's modes restored.
void TerminalGiveBack();

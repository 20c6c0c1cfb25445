// The screen on the terminal: what it shows, and when it is drawn again in full.
#pragma once

#include "machine/terminal/startup_query.h"
#include "machine/terminal/terminal_clock.h"
#include "machine/terminal/terminfo.h"

/// Sets the display up on the opened terminal in raw mode: colours, glyphs and the way blank
/// cells are drawn from the environment, the terminal's terminfo entry and one round trip
/// with the terminal (which also asks a window of 24 rows for one more), the terminal's size,
/// its content unknown (the first frame clears it). Returns the replies: their input is what
/// the terminal sent meanwhile that was no reply (keys), and a reply still owed is for the
/// keyboard to await. The waits, and the time the window was asked for, are on `clock`.
StartupReplies DisplayStart(const TerminfoEntry& entry, const TerminalClock& clock);

/// Takes the signal events: after a resume raw mode comes back; after a resume or a resize
/// the next frame is drawn in full.
void DisplayService();

/// Brings the terminal up to date with video memory and the cursor; a terminal of 24 rows
/// shows 24 of the screen's rows (see FrameTopRow), a smaller one the notice instead. An
/// unchanged screen writes nothing. A terminal that is gone ends the process as a hangup.
void DisplayPresent();

/// The terminal's content is no longer known (it was handed to another program for a moment):
/// the next frame draws it in full.
void DisplayForget();

/// True while the terminal is smaller than 80x24.
bool DisplaySmall();

/// The end comes from the too-small notice: should the terminal still be too small then, it
/// is left blank, the screen behind the notice never having been seen.
void DisplayLeaveBlank();

/// True when the prompt that follows the last frame (DisplayFinish) needs a line end before
/// it, on a terminal that shows the screen (see EndNeedsFreshLine).
bool DisplayEndNeedsFreshLine();

/// The last frame, for the end of the process: brought up to date, the cursor visible at the
/// PC cursor, the window's size put back if the display changed it. A terminal too small
/// gets the screen's text as plain lines instead.
void DisplayFinish();

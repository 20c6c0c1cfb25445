// The start-up round trip on the opened terminal.
#pragma once

#include "machine/terminal/startup_query.h"
#include "machine/terminal/terminal_clock.h"

/// Sends the request for `ask` to the terminal (in raw mode) and waits, STARTUP_WAIT_MS at
/// most on `clock`, until the replies are in and, when a resize was asked, the window is resizeCols x 25.
/// Returns the replies; their input holds whatever else the terminal sent meanwhile, and a
/// reply still owed (with the start of it that came, held) is for the keyboard to await.
StartupReplies StartupRoundTrip(const StartupAsk& ask, const TerminalClock& clock);

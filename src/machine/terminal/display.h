// The screen on the terminal: what it shows, and when it is drawn again in full.
#pragma once

/// Sets the display up on the opened terminal: colours and glyphs from the environment and
/// locale, the terminal's size, its content unknown (the first frame clears it).
void DisplayStart();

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

/// The last frame, for the end of the process: brought up to date, the cursor visible at the
/// PC cursor. A terminal too small gets the screen's text as plain lines instead.
void DisplayFinish();

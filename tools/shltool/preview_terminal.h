// The terminal for shltool preview. shltool's PC is the headless one (the shell's presenter
// draws into its video memory there), so the preview takes the terminal binding's own pieces
// rather than its host seam: the controlling terminal and its modes (tty), the signal
// handlers that give the terminal back on every way out and report resizes and resumes
// (signals), the display that draws video memory as frames of changed cells (display,
// frame), and the keyboard that decodes keys into the PC's key queue (keyboard).
#pragma once

#include <string>

#include "machine/pc.h"
#include "machine/terminal/keyboard.h"

/// Takes the controlling terminal: the signal handlers, raw mode with the keyboard's modes,
/// the display. False, with the reason in error, when there is no terminal to take.
bool PreviewTerminalStart(std::string& error);

/// Shows screen on the terminal from now on (the cursor hidden), drawing what changed.
void PreviewTerminalShow(const PcScreen& screen);

/// Waits, keeping the screen drawn through resizes and stops, until a key is waiting, fd is
/// readable, or timeoutMs have passed (never, when negative).
KeyboardWake PreviewTerminalWait(int fd, int timeoutMs);

/// The next key byte that is waiting; -1 when none is.
int PreviewTerminalKey();

/// The next frame is drawn whole.
void PreviewTerminalRedraw();

/// Gives the terminal back: the last frame stays, the prompt comes on a fresh line below it,
/// the modes are put back. Also run at exit, should the preview end another way.
void PreviewTerminalEnd();

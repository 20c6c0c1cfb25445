// The end of the run on the terminal: where the calling shell's prompt will start.
#pragma once

#include "machine/pc.h"

/// True when the prompt that follows the last frame, which showed the screen rows top to
/// top + rows - 1, needs a line end first: the cursor is not at the start of a blank row (a
/// message without a line end, or one that ended in CR), or its row is not shown, so that
/// the cursor waits at the start of the last shown row (RenderCursorAtEnd).
bool EndNeedsFreshLine(const PcScreen& screen, int top, int rows);

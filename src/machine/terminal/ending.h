// The end of the run on the terminal: where the calling shell's prompt will start.
#pragma once

#include "machine/pc.h"

/// True when the prompt that follows the last frame needs a line end first: the cursor is
/// not at the start of a blank row (a message without a line end, or one that ended in CR).
bool EndNeedsFreshLine(const PcScreen& screen);

// The game's screens, drawn on a canvas: the title with the launch report, and the courtyard.
#pragma once

#include "game/canvas.h"
#include "game/play.h"

/// Most arguments the title lists one per row; more are summed up in one row.
constexpr int TITLE_ARG_ROWS = 9;

/// The title screen: the story, the arguments the game received (argv[1] to argv[argc - 1],
/// numbered from 1, one per row from row 11) and the keys to go on.
void DrawTitle(Canvas& canvas, int argc, const char* const argv[]);

/// A courtyard being played: the lanterns with the cursor, the counts and the keys. message,
/// when not null, stands on rows 22 and 23 (two lines split at the first LF).
void DrawCourtyard(Canvas& canvas, const Play& play, const char* message);

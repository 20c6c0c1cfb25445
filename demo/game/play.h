// Playing one courtyard: the cursor, the move count and what each key does.
#pragma once

#include "game/board.h"
#include "machine/console.h"

constexpr int KEY_EXTENDED = 256;  // added to the scan code of an extended key (0, then scan code)

/// The state of the courtyard being played.
struct Play {
    int number;   ///< courtyard number, 1 to COURTYARDS
    Board board;  ///< the lanterns as they stand
    int x;        ///< cursor column, 0-based
    int y;        ///< cursor row, 0-based
    int moves;    ///< lanterns pressed so far in this courtyard
};

/// What a key led to.
enum PlayResult {
    PLAY_GOING,   ///< keep playing
    PLAY_SOLVED,  ///< the last press lit every lantern
    PLAY_QUIT,    ///< Esc: the player leaves the game
};

/// Courtyard number at its start: its board, cursor in the middle, no moves.
Play PlayStart(int number);
/// Applies one key: a key byte, or KEY_EXTENDED + scan code for an extended key. Arrows (also
/// 8/2/4/6 and W/A/S/D) move the cursor within the grid, Space or Enter presses the lantern
/// under it, R starts the courtyard again, Esc quits; other keys change nothing.
PlayResult PlayKey(Play& play, int key);

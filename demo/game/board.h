// The courtyard of lanterns: a 5 by 5 grid in which pressing a lantern flips it and its four
// neighbours. A courtyard is done when every lantern burns.
#pragma once

#include <vector>

constexpr int BOARD_SIDE = 5;  // lanterns per row and per column
constexpr int COURTYARDS = 9;  // courtyards in one night, numbered from 1

/// One courtyard's lanterns.
struct Board {
    bool lit[BOARD_SIDE][BOARD_SIDE];  ///< [row][column], 0-based; true when the lantern burns
};

/// Flips the lantern at column x, row y (0-based) and those directly above, below, left and
/// right of it that exist. Pressing the same lantern twice changes nothing.
void BoardPress(Board& board, int x, int y);
/// True when every lantern burns.
bool BoardAllLit(const Board& board);
/// Number of burning lanterns, 0 to 25.
int BoardLitCount(const Board& board);

/// The lanterns (row * BOARD_SIDE + column) that were pressed, from a fully lit courtyard, to
/// make courtyard number (1 to COURTYARDS): number + 2 distinct ones, the same on every run.
/// Pressing them again lights the courtyard.
std::vector<int> CourtyardPresses(int number);
/// The starting board of courtyard number (1 to COURTYARDS).
Board CourtyardBoard(int number);

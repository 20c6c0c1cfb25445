/*
 * Keeps the lantern grid's rules: a press flips a cell and its existing neighbours, counts decide
 * when all burn, and each courtyard's start is made by pressing a fixed set of cells on a fully
 * lit grid.
 */
#include "game/board.h"

#include <algorithm>
#include <cstdint>

void BoardPress(Board& board, int x, int y) {
    static const int step[5][2] = {{0, 0}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : step) {
        int nx = x + d[0], ny = y + d[1];
        // Neighbours off the grid are skipped, so a corner press flips three lanterns.
        if (nx >= 0 && nx < BOARD_SIDE && ny >= 0 && ny < BOARD_SIDE)
            board.lit[ny][nx] = !board.lit[ny][nx];
    }
}

bool BoardAllLit(const Board& board) {
    return BoardLitCount(board) == BOARD_SIDE * BOARD_SIDE;
}

int BoardLitCount(const Board& board) {
    int count = 0;
    for (const auto& row : board.lit)
        count += static_cast<int>(std::count(row, row + BOARD_SIDE, true));
    return count;
}

// Steps a fixed linear congruential generator seeded from number and takes each cell from its
// upper bits modulo the cell count; a repeat is skipped, since pressing a cell twice cancels out,
// so exactly number + 2 cells come back.
std::vector<int> CourtyardPresses(int number) {
    // A fixed generator, so that courtyard 3 is the same courtyard for every player and in the
    // instructions; no clock or system randomness is involved.
    uint32_t state = 2654435761u * static_cast<uint32_t>(number) + 12345u;
    std::vector<int> presses;
    while (static_cast<int>(presses.size()) < number + 2) {
        state = state * 1103515245u + 12345u;
        int cell = static_cast<int>((state >> 16) % (BOARD_SIDE * BOARD_SIDE));
        if (std::find(presses.begin(), presses.end(), cell) == presses.end())
            presses.push_back(cell);
    }
    return presses;
}

// Starting fully lit means that pressing the same cells again restores a solved board.
Board CourtyardBoard(int number) {
    Board board;
    for (auto& row : board.lit)
        std::fill(row, row + BOARD_SIDE, true);
    for (int cell : CourtyardPresses(number))
        BoardPress(board, cell % BOARD_SIDE, cell / BOARD_SIDE);
    return board;
}

/*
 * Holds one courtyard's game: the board, the cursor and the touch count, changed key by key, with
 * PlayKey reporting when the board is solved or the player quits.
 */
#include "game/play.h"

#include <algorithm>

namespace {

// Clamping keeps the cursor on the grid; a move into an edge leaves it in place.
void Move(Play& play, int dx, int dy) {
    play.x = std::clamp(play.x + dx, 0, BOARD_SIDE - 1);
    play.y = std::clamp(play.y + dy, 0, BOARD_SIDE - 1);
}

}  // namespace

Play PlayStart(int number) {
    // The cursor starts in the centre cell, 2 and 2, with no touches.
    return Play{number, CourtyardBoard(number), BOARD_SIDE / 2, BOARD_SIDE / 2, 0};
}

PlayResult PlayKey(Play& play, int key) {
    switch (key) {
    case KEY_EXTENDED + SCAN_UP:
    case '8':
    case 'w':
    case 'W':
        Move(play, 0, -1);
        break;
    case KEY_EXTENDED + SCAN_DOWN:
    case '2':
    case 's':
    case 'S':
        Move(play, 0, 1);
        break;
    case KEY_EXTENDED + SCAN_LEFT:
    case '4':
    case 'a':
    case 'A':
        Move(play, -1, 0);
        break;
    case KEY_EXTENDED + SCAN_RIGHT:
    case '6':
    case 'd':
    case 'D':
        Move(play, 1, 0);
        break;
    case ' ':
    case KEY_ENTER:
        BoardPress(play.board, play.x, play.y);
        ++play.moves;
        // Only a press can solve the board, and the touch that solves it is counted.
        if (BoardAllLit(play.board)) return PLAY_SOLVED;
        break;
    case 'r':
    case 'R':
        // Starts the same courtyard again, resetting the board, cursor and touch count.
        play = PlayStart(play.number);
        break;
    case KEY_ESC:
        return PLAY_QUIT;
    default:
        break;
    }
    return PLAY_GOING;
}

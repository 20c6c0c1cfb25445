// Lantern Night: the demo game's program, built under the name that NAME.SHL gives.
#include "game/game.h"

int main(int argc, char** argv) {
    GameMain(argc, argv);
}

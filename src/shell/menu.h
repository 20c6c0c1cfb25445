// The menu loop: the menu over the background, the documents it shows and the launches.
#pragma once

/// The menu's choices: the number the menu presenter returns for each. Quick start,
/// instructions and products each show their document (RES_QUICK, RES_INSTRUCT, RES_PRODUCTS).
constexpr int MENU_QUICK = 1, MENU_INSTRUCT = 2, MENU_PRODUCTS = 3, MENU_PRINT = 4, MENU_GAME = 5, MENU_QUIT = 6;

/// The menu loop; never returns.
[[noreturn]] void MenuLoop();

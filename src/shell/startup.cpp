// Program entry: the command line, the title screen and the loading of the resource set.
#include "shell/startup.h"

#include <strings.h>

#include <cstring>

#include "machine/console.h"
#include "machine/system.h"
#include "present/background.h"
#include "present/text_presenter.h"
#include "resource/bload.h"
#include "shell/menu.h"
#include "shell/shell_data.h"
#include "shell/version.h"

namespace {

void PrintBanner() {
    StdPrint("Tamarind Text Shell Program\n");
    StdPrint("Written by the textshell developers.\n");
    StdPrint("Copyright (c) Tamarind Publishing. All rights reserved.\n");
    StdPrint("\n");
}

void ShowTitleScreen() {
    ConSetTextMode();
    ConSetTextColor(COLOR_WHITE);
    ConGotoXY(40, 10);
    ConPrint("A");
    ConGotoXY(31, 12);
    ConPrint("TAMARIND PUBLISHING");
    ConGotoXY(35, 14);
    ConPrint("production");
    ConSetCursor(CURSOR_HIDDEN);
}

void LoadResourceSet() {
    // Loads in ResourceId order, so BKGND.SHL is loaded and checked first; a missing or empty file
    // ends the run with its name.
    for (int id = 0; id < RES_COUNT; ++id) {
        shellData.data[id] = nullptr;
        shellData.size[id] = BLoad(RESOURCE_NAMES[id], &shellData.data[id]);
        if (shellData.size[id] == 0) ShellError("SHELL ERROR : Can't load file %s.\n", RESOURCE_NAMES[id]);
        if (id == RES_BKGND) {
            // The background is copied 4007 bytes at a time on every screen; a shorter file
            // would be read past its end.
            if (shellData.size[id] < BACKGROUND_SIZE)
                ShellError("SHELL ERROR : %s is too short for a screen.\n", RESOURCE_NAMES[id]);
            // Set here, before MenuLoop's first RestoreBackground copies from it.
            backgroundImage = shellData.data[id];
        }
    }
}

void BuildExecutableName() {
    // At most 8 name bytes plus the 5 bytes of ".EXE" and its NUL fill the 13-byte exeName
    // exactly; a 6-byte NAME.SHL holding GAMEXX gives "GAMEXX.EXE" in 11.
    if (shellData.size[RES_NAME] > 8) ShellError("SHELL ERRROR : Executable name longer than 8 characters.\n");
    std::memcpy(shellData.exeName, shellData.data[RES_NAME], shellData.size[RES_NAME]);
    std::memcpy(shellData.exeName + shellData.size[RES_NAME], ".EXE", 5);
}

}  // namespace

int ShellMain(int argc, const char* const argv[]) {
    ConClear();
    // Both switches are matched without regard to case, so /ver works too; with no argument the
    // empty string matches neither and the shell runs.
    const char* first = argc > 1 ? argv[1] : "";
    if (strcasecmp(first, "/VER") == 0) {
        ConClear();
        PrintBanner();
        StdPrint("Version %s\n", SHELL_VERSION);
        return 0;
    }
    if (strcasecmp(first, "/?") == 0) {
        ConClear();
        PrintBanner();
        StdPrint("/VER - for version number\n");
        StdPrint("/?   - this help\n");
        StdPrint("START arg1..argn - passes parameters to game\n");
        return 0;
    }
    // Clears everything the driver owns, then keeps the whole argument vector, which LaunchGame
    // forwards to the game.
    shellData = ShellData{};
    shellData.argc = argc;
    shellData.argv = argv;
    SetUpPresenting(nullptr);
    // The title stays up while the set loads.
    ShowTitleScreen();
    LoadResourceSet();
    BuildExecutableName();
    // MenuLoop never returns, so this path needs no return value.
    MenuLoop();
}

#include "game/game.h"

#include <cstdio>

#include "game/canvas.h"
#include "game/launch.h"
#include "game/play.h"
#include "game/screens.h"
#include "machine/console.h"
#include "machine/system.h"
#include "shell/launch_messages.h"

#ifndef TEXTSHELL_LAUNCH_TOKEN
#error "TEXTSHELL_LAUNCH_TOKEN must be set by the build"
#endif

namespace {

/// One key: a byte, or KEY_EXTENDED + scan code for an extended key.
int ReadKey() {
    int key = KeyGet();
    return key == KEY_EXTENDED_PREFIX ? KEY_EXTENDED + KeyGet() : key;
}

/// Ends the process on a clean light grey screen with the cursor back and the message on it.
[[noreturn]] void End(int code) {
    ConSetCursor(CURSOR_NORMAL);
    Terminate(code);
}

void ClearForText() {
    ConSetAttr(MakeAttr(COLOR_BLACK, COLOR_LIGHTGRAY));
    ConClear();
}

/// The player leaves: the end-screen viewer takes over, started as the shell's Esc starts it;
/// where there is none to start, the game says goodbye itself.
[[noreturn]] void Leave(const char* self) {
    const char* viewer[] = {self, VIEWER_TEXT, VIEWER_SCREEN, nullptr};
    ExecProgram(VIEWER_PROGRAM, viewer);
    ClearForText();
    StdPrint("Thank you for playing Lantern Night, from Tamarind Publishing.\n");
    End(0);
}

[[noreturn]] void Refuse(LaunchCheck check, int argc, const char* const argv[]) {
    ClearForText();
    StdPrint("Lantern Night is started from the shell: run START in its directory.\n");
    StdPrint("(This time %s.)\n", LaunchProblem(check));
    StdPrint("Arguments received: %d\n", argc - 1);
    for (int i = 1; i < argc; ++i)
        StdPrint("%4d  %s\n", i, argv[i] != nullptr ? argv[i] : "");
    End(1);
}

}  // namespace

void GameMain(int argc, const char* const argv[]) {
    LaunchCheck check = CheckLaunch(argc, argv, TEXTSHELL_LAUNCH_TOKEN);
    if (check != LAUNCH_OK) Refuse(check, argc, argv);

    Canvas canvas;
    ConSetCursor(CURSOR_HIDDEN);
    DrawTitle(canvas, argc, argv);
    CanvasShow(canvas);
    if (ReadKey() == KEY_ESC) Leave(argv[0]);

    char message[128];
    for (int number = 1; number <= COURTYARDS; ++number) {
        Play play = PlayStart(number);
        for (;;) {
            DrawCourtyard(canvas, play, nullptr);
            CanvasShow(canvas);
            PlayResult result = PlayKey(play, ReadKey());
            if (result == PLAY_QUIT) Leave(argv[0]);
            if (result == PLAY_SOLVED) break;
        }
        if (number < COURTYARDS) {
            std::snprintf(message, sizeof message,
                          "Courtyard %d burns, after %d touches.\nPress any key for courtyard %d, "
                          "or Esc to leave.",
                          number, play.moves, number + 1);
        } else {
            std::snprintf(
                message, sizeof message,
                "All nine courtyards burn: the Night of Lanterns begins!\nPress any key to leave.");
        }
        DrawCourtyard(canvas, play, message);
        CanvasShow(canvas);
        if (ReadKey() == KEY_ESC) Leave(argv[0]);
    }
    Leave(argv[0]);
}

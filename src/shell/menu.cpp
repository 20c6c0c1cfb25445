// The menu loop: shows the menu over the background and acts on the choice, for ever. The run
// ends only when a launch replaces the process, or through ShellError.
#include <cstring>
#include <string>
#include <vector>

#include "machine/dos_launch.h"
#include "machine/system.h"
#include "present/background.h"
#include "present/text_presenter.h"
#include "shell/document.h"
#include "shell/launch_messages.h"
#include "shell/menu.h"
#include "shell/print_dialogue.h"
#include "shell/shell_data.h"

#ifndef TEXTSHELL_LAUNCH_TOKEN
#error "TEXTSHELL_LAUNCH_TOKEN must be set by the build"
#endif

namespace {

void ShowDocument(ResourceId id) {
    PrepareDocument(shellData.document, shellData.data[id], shellData.size[id]);
    RestoreBackground();
    // The colours are not set again: the document starts in the record's, as the menu left them.
    TextPresenter(&shellData.document, MODE_READ);
}

/// The argument as the message shows it: control characters in caret form (^J for a line
/// end), so that the message stays on its lines.
std::string Shown(const std::string& argument) {
    std::string shown;
    for (char c : argument) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += '^';
            shown += static_cast<char>(byte ^ 0x40);
        } else {
            shown += c;
        }
    }
    return shown;
}

/// After a launch of name failed: ends the run with the message for why, unless the program
/// is simply missing or cannot be run, which the caller tells in its own words.
void EndForFailedLaunch(const LaunchFailure& failure, const char* name) {
    switch (failure.outcome) {
    case LAUNCH_NO_EMULATOR:
        ShellError(DOS_NO_EMULATOR, name);
    case LAUNCH_NO_DISPLAY:
        ShellError(DOS_NO_DISPLAY, name);
    case LAUNCH_WINDOWS:
        ShellError(WINDOWS_PROGRAM, name);
    case LAUNCH_ARGUMENT:
        ShellError(DOS_UNPASSABLE_ARGUMENT, Shown(failure.argument).c_str(), name);
    case LAUNCH_LINE_TOO_LONG:
        ShellError(DOS_LINE_TOO_LONG, name, static_cast<int>(DOS_TAIL_LIMIT));
    case LAUNCH_DEVICE_NAME:
        ShellError(DOS_DEVICE_NAME, name);
    case LAUNCH_NO_WAY:
        ShellError(NOT_IN_PAGE, name);
    case LAUNCH_EMULATOR_NOT_PUBLISHED:
        ShellError(DOS_NO_PAGE_EMULATOR, name);
    case LAUNCH_STARTS:
    case LAUNCH_NOT_RUN:
        break;
    }
}

[[noreturn]] void LaunchGame() {
    std::vector<const char*> argv(shellData.argv, shellData.argv + shellData.argc);
    argv.push_back(TEXTSHELL_LAUNCH_TOKEN);
    argv.push_back("/NODR");
    argv.push_back(nullptr);
    LaunchFailure failure;
    // A NUL inside NAME.SHL would cut the name short and name some other program: never run it.
    if (std::memchr(shellData.data[RES_NAME], 0, shellData.size[RES_NAME]) == nullptr)
        ExecProgram(shellData.exeName, argv.data(), &failure);
    EndForFailedLaunch(failure, shellData.exeName);
    ShellError(GAME_NOT_FOUND, shellData.exeName);
}

[[noreturn]] void LaunchEndScreen() {
    const char* argv[] = {shellData.argv[0], VIEWER_TEXT, VIEWER_SCREEN, nullptr};
    LaunchFailure failure;
    ExecProgram(VIEWER_PROGRAM, argv, &failure);
    EndForFailedLaunch(failure, VIEWER_PROGRAM);
    ShellError(VIEWER_NOT_FOUND, VIEWER_PROGRAM);
}

}  // namespace

void MenuLoop() {
    SetDocumentWindow(shellData.document);
    SetDocumentWindow(shellData.dialogue);
    for (;;) {
        shellData.document.backColor = DOC_BACK_COLOR;
        shellData.document.textColor = DOC_TEXT_COLOR;
        PrepareDocument(shellData.document, shellData.data[RES_MENU], shellData.size[RES_MENU]);
        RestoreBackground();
        int choice = TextPresenter(&shellData.document, MODE_MENU);
        switch (choice) {
        case MENU_QUICK:
            ShowDocument(RES_QUICK);
            break;
        case MENU_INSTRUCT:
            ShowDocument(RES_INSTRUCT);
            break;
        case MENU_PRODUCTS:
            ShowDocument(RES_PRODUCTS);
            break;
        case MENU_PRINT:
            PrintDialogue();
            break;
        case MENU_GAME:
            LaunchGame();
        case MENU_QUIT:
            LaunchEndScreen();
        case 0:
            // The presenter gives 0 only when the menu stopped without reaching a page end (^XX
            // or the end of its text); redrawing it would loop for ever without a key.
            ShellError("SHELL ERROR : MENU.SHL has no page end.\n");
        default:
            break;
        }
    }
}

// The screen presenter: shows a marked-up text in the window of a PresenterState over whatever
// the screen holds, and turns the user's keys into a small result according to its mode.
#pragma once

#include <cstdint>

#include "present/presenter_state.h"

/// What TextPresenter does at a page end, and what it returns. Any other value reads on behind
/// the page end.
enum PresenterMode : int {
    MODE_MENU = 0,     ///< menu footer; keys "1".."5" return 1..5, Esc returns 6
    MODE_READ = 1,     ///< page footer and page line; page keys turn pages, Esc returns 0
    MODE_PAUSE = 2,    ///< "press any key" footer; one key byte, returns 0
    MODE_CONFIRM = 3,  ///< no footer; Enter returns 1, Esc 0
    MODE_ANYKEY = 4,   ///< no footer; Esc returns 0, any other key 1
    MODE_CHOICE = 5,   ///< no footer; "1" returns 1, "2" 2, Esc 0
};

/// On only while TextPresenter draws a footer line through a nested call of itself; shared by
/// every call. A page end met while it is on is fatal.
extern int16_t recursing;

/// Sets up presenting afresh, as a run of the shell starts: background (a background file,
/// header included; null while none has loaded) becomes the image that RestoreBackground and
/// the page turns repaint from, and recursing is off. Tools and tests, which present many texts
/// in one process, call it before each; the shell's driver at start-up.
void SetUpPresenting(uint8_t* background);

/// Shows the text of state (indexed by IndexPages) from pages[0] in its window and acts on the
/// page end by mode; MODE_READ and MODE_PAUSE become MODE_READ when the text has more than one
/// page, else MODE_PAUSE. Returns the mode's result, or 0 when the text stops at ^XX or at its
/// NUL. The record and the text are only read.
int TextPresenter(PresenterState* state, PresenterMode mode);

/// Reads and drops key codes as long as one is waiting.
void FlushKeys();

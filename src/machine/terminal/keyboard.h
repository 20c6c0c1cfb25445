// Keys from the terminal into the PC's key queue.
#pragma once

#include "machine/terminal/key_modes.h"
#include "machine/terminal/startup_query.h"
#include "machine/terminal/terminal_clock.h"

/// Registers the keyboard's terminal modes (keypad transmit, Alt as an Esc prefix) with the
/// terminal, to be set while raw mode is on, and reads keys in the forms they bring. Once,
/// before raw mode.
void KeyboardTakeModes(const KeyModes& modes);

/// Reads whatever the terminal has sent, without waiting, and queues the decoded keys; a lone
/// Esc whose time is up is settled too.
void KeyboardPoll();

/// Waits until the key queue holds a key. Meanwhile the screen is kept up to date (resizes,
/// resumes) and a lone Esc is told from an escape sequence by its short timeout. A terminal
/// that is gone ends the process as a hangup. Never spins.
void KeyboardWait();

/// Why KeyboardWaitFor returned.
enum KeyboardWake {
    KEYBOARD_KEY,       // the key queue holds a key
    KEYBOARD_FD_READY,  // the descriptor is ready for the events
    KEYBOARD_TIME_UP,   // the time given ran out
};

/// Waits as KeyboardWait does, until the key queue holds a key, or until fd (ignored when
/// negative) is ready for events, or timeoutMs have passed (never when negative).
KeyboardWake KeyboardWaitFor(int fd, short events, int timeoutMs);

/// Takes start-up's replies: the keys among what the terminal sent meanwhile, and a reply
/// still owed, whose bytes are kept from the keys when they come late, for at most
/// STARTUP_LATE_REPLY_MS from now. From then on the keyboard reads the time and waits on
/// `clock`.
void KeyboardTake(const StartupReplies& replies, const TerminalClock& clock);

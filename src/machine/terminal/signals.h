// Signals while the screen is shown: every way out restores the terminal first; resizing and
// resuming after a stop are reported to the wait loop through a self-pipe.
#pragma once

#include <string>

/// What happened since the last SignalsTake.
struct SignalEvents {
    bool resized;  ///< the terminal changed its size (SIGWINCH)
    bool resumed;  ///< the process went on after a stop (SIGCONT): raw mode and screen are gone
};

/// Installs the handlers, once. Every signal that can be caught and whose default action
/// ends the process (the termination signals, the crash signals, SIGPIPE, SIGXFSZ, SIGUSR1,
/// the timers' signals, the real-time signals, ...) restores the terminal and then takes its
/// usual course; SIGTSTP restores it and stops. A signal that was ignored when the program
/// started stays ignored. Returns what could not be set up, one line each ("" when all was).
std::string SignalsInstall();

/// A descriptor that becomes readable when an event is waiting; -1 before SignalsInstall.
int SignalsWakeFd();

/// Takes the events that came since the last call.
SignalEvents SignalsTake();

/// Ends the process as a hangup of its terminal would: the terminal restored as far as it
/// still can be, then SIGHUP's default action.
[[noreturn]] void SignalsHangUp();

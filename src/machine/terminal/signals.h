// Signals while the screen is shown: every way out restores the terminal first; resizing and
// resuming after a stop are reported to the wait loop through a self-pipe.
#pragma once

/// What happened since the last SignalsTake.
struct SignalEvents {
    bool resized;  ///< the terminal changed its size (SIGWINCH)
    bool resumed;  ///< the process went on after a stop (SIGCONT): raw mode and screen are gone
};

/// Installs the handlers, once. Termination signals (SIGINT, SIGTERM, SIGHUP, SIGQUIT) and
/// crash signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) restore the terminal and then
/// take their usual course; SIGTSTP restores it and stops. A signal that was ignored when the
/// program started stays ignored.
void SignalsInstall();

/// A descriptor that becomes readable when an event is waiting; -1 before SignalsInstall.
int SignalsWakeFd();

/// Takes the events that came since the last call.
SignalEvents SignalsTake();

/// Ends the process as a hangup of its terminal would: the terminal restored as far as it
/// still can be, then SIGHUP's default action.
[[noreturn]] void SignalsHangUp();

// The few calls whose form differs between systems, each with a Linux file and a portable
// POSIX file beside it (os_linux.cpp, os_posix.cpp); the build picks one by feature checks.
#pragma once

#include <signal.h>

/// One more than the highest signal number.
#if defined(TEXTSHELL_HAVE_NSIG)
constexpr int SIGNAL_LIMIT = NSIG;
#else
constexpr int SIGNAL_LIMIT = 129;  // room for the 128 signals of the largest signal sets
#endif

/// Opens a pipe whose two ends are non-blocking and closed on exec. False, with errno set,
/// when it cannot.
bool OsOpenWakePipe(int fds[2]);

/// True when a fault signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL) was raised by an instruction of
/// the process itself, false when someone sent it (kill, sigqueue, the kernel on request).
bool OsSignalFromFault(const siginfo_t* info);

/// Signals beyond the common POSIX set whose default action ends the process, ended by 0.
extern const int OS_EXTRA_ENDING_SIGNALS[];

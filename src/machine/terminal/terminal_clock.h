// The terminal session's clock: the time, and the wait for descriptors until a deadline. The
// session owns one and hands it to the parts that wait (start-up, display, keyboard), so
// that a program on a clock of its own (a test's) runs the same code.
#pragma once

#include <poll.h>

#include <cstdint>

struct TerminalClock {
    int64_t (*nowNs)();                                     ///< monotonic time, in nanoseconds
    int (*wait)(pollfd* fds, nfds_t count, int timeoutMs);  ///< as poll(2): ready count, 0 when time is up
};

/// The system's monotonic clock and poll(2).
TerminalClock RealTerminalClock();

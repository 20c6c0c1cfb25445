/*
 * The real session clock: CLOCK_MONOTONIC read as nanoseconds, and poll(2) as the wait.
 */
#include "machine/terminal/terminal_clock.h"

#include <time.h>

namespace {

int64_t MonotonicNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened to 64 bits before scaling, so the nanosecond product does not overflow.
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

}  // namespace

TerminalClock RealTerminalClock() { return TerminalClock{MonotonicNs, poll}; }

// Waiting for the terminal's replies and its resize, with one deadline for both.
#include "machine/terminal/startup.h"

#include <unistd.h>

#include <cerrno>

#include "machine/console.h"
#include "machine/terminal/signals.h"
#include "machine/terminal/tty.h"

namespace {

bool ResizedAsAsked(int cols) {
    int c = 0;
    int r = 0;
    TtySize(c, r);
    return c == cols && r == SCREEN_ROWS;
}

}  // namespace

StartupReplies StartupRoundTrip(const StartupAsk& ask, const TerminalClock& clock) {
    StartupReplies replies{};
    if (!TtyWrite(StartupRequest(ask))) return replies;
    replies.owed = ask.rgb;
    bool resized = false;
    const int64_t deadline = clock.nowNs() + static_cast<int64_t>(STARTUP_WAIT_MS) * 1000000;
    for (;;) {
        if ((!ask.rgb || replies.answered) && (ask.resizeCols <= 0 || resized)) break;
        const int64_t left = deadline - clock.nowNs();
        if (left <= 0) break;
        pollfd fds[2] = {{TtyFd(), POLLIN, 0}, {SignalsWakeFd(), POLLIN, 0}};
        int ready = clock.wait(fds, fds[1].fd >= 0 ? 2 : 1, static_cast<int>((left + 999999) / 1000000));
        if (ready < 0 && errno != EINTR && errno != EAGAIN) break;
        if (ready <= 0) continue;
        if (fds[0].revents != 0) {
            uint8_t chunk[256];
            ssize_t n = read(TtyFd(), chunk, sizeof chunk);
            if (n <= 0 && !(n < 0 && (errno == EINTR || errno == EAGAIN))) break;  // the terminal is gone
            for (ssize_t i = 0; i < n; ++i) ScanStartupByte(replies, chunk[i]);
        }
        if (fds[1].revents != 0) {
            // A signal event (a resize): the pipe is emptied, the events themselves stay for
            // the display to take.
            char drain[64];
            while (read(fds[1].fd, drain, sizeof drain) > 0) {
            }
            if (ask.resizeCols > 0) resized = ResizedAsAsked(ask.resizeCols);
        }
    }
    return replies;
}

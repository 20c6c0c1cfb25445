// The keyboard: terminal bytes through the key decoder into the PC's key queue.
#include "machine/terminal/keyboard.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "machine/keydecode.h"
#include "machine/pc.h"
#include "machine/terminal/display.h"
#include "machine/terminal/signals.h"
#include "machine/terminal/tty.h"

namespace {

struct Keyboard {
    bool ready;                 ///< the settings below are read from the environment
    KeyDecoder decoder;         ///< partial escape sequence or character between reads
    int escWaitMs;              ///< how long a started escape sequence may pause (ESCDELAY)
    std::vector<uint8_t> held;  ///< decoded keys not yet queued: none go to a screen not shown
    int64_t lastByteNs;         ///< monotonic time of the last byte read, for the Esc timeout
};
Keyboard keyboard;

void Prepare() {
    if (keyboard.ready) return;
    keyboard.ready = true;
    keyboard.escWaitMs = KeyEscWaitMs(std::getenv("ESCDELAY"));
    keyboard.decoder.linuxConsole = KeyTermIsLinuxConsole(std::getenv("TERM"));
}

int64_t NowNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Milliseconds left before a started escape sequence counts as keys; -1 when none is held.
int EscapeTimeLeft() {
    if (!KeyDecodeWaiting(keyboard.decoder)) return -1;
    int64_t left = static_cast<int64_t>(keyboard.escWaitMs) * 1000000 - (NowNs() - keyboard.lastByteNs);
    return left <= 0 ? 0 : static_cast<int>((left + 999999) / 1000000);
}

// Reads what the terminal has ready. End of file or an error other than an interruption
// means the terminal is gone.
void ReadReady() {
    uint8_t bytes[256];
    ssize_t n = read(TtyFd(), bytes, sizeof bytes);
    if (n > 0) {
        KeyDecodeBytes(keyboard.decoder, bytes, static_cast<int>(n), keyboard.held);
        keyboard.lastByteNs = NowNs();
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    SignalsHangUp();
}

void SettleEscape() {
    if (EscapeTimeLeft() == 0) KeyDecodeTimeout(keyboard.decoder, keyboard.held);
}

// Keys go to the program only while it can be seen: on a terminal too small they wait.
void Deliver() {
    if (DisplaySmall() || keyboard.held.empty()) return;
    PcQueueKeys(keyboard.held.data(), static_cast<int>(keyboard.held.size()));
    keyboard.held.clear();
}

}  // namespace

void KeyboardTakeModes(const KeyModes& modes) {
    TtyAddMode(modes.set.c_str(), modes.undo.c_str());
    keyboard.decoder.stKeys = modes.stKeys;
}

void KeyboardTake(const std::vector<uint8_t>& bytes) {
    if (bytes.empty()) return;
    KeyDecodeBytes(keyboard.decoder, bytes.data(), static_cast<int>(bytes.size()), keyboard.held);
    keyboard.lastByteNs = NowNs();
}

void KeyboardPoll() {
    Prepare();
    pollfd tty{TtyFd(), POLLIN, 0};
    if (poll(&tty, 1, 0) > 0 && tty.revents != 0) ReadReady();
    SettleEscape();
    Deliver();
}

void KeyboardWait() { KeyboardWaitFor(-1, 0, -1); }

KeyboardWake KeyboardWaitFor(int fd, short events, int timeoutMs) {
    Prepare();
    int64_t deadline = timeoutMs < 0 ? -1 : NowNs() + static_cast<int64_t>(timeoutMs) * 1000000;
    for (;;) {
        DisplayService();
        DisplayPresent();
        Deliver();
        if (PcQueuedKeys() > 0) return KEYBOARD_KEY;
        int wait = EscapeTimeLeft();
        if (deadline >= 0) {
            int64_t left = deadline - NowNs();
            if (left <= 0) return KEYBOARD_TIME_UP;
            int leftMs = static_cast<int>((left + 999999) / 1000000);
            wait = wait < 0 ? leftMs : std::min(wait, leftMs);
        }
        // Negative descriptors are left out by poll.
        pollfd fds[3] = {{TtyFd(), POLLIN, 0}, {SignalsWakeFd(), POLLIN, 0}, {fd, events, 0}};
        int r = poll(fds, 3, wait);
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            SignalsHangUp();
        }
        if (fds[0].revents != 0) ReadReady();
        SettleEscape();
        if (fds[2].revents != 0) return KEYBOARD_FD_READY;
        // The wake descriptor is drained by DisplayService at the top of the loop.
    }
}

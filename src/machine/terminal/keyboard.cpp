// The keyboard: terminal bytes through the key decoder into the PC's key queue.
#include "machine/terminal/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "machine/host.h"
#include "machine/pc.h"
#include "machine/terminal/display.h"
#include "machine/terminal/key_reader.h"
#include "machine/terminal/signals.h"
#include "machine/terminal/tty.h"

namespace {

struct Keyboard {
    bool ready;            ///< the settings below are read from the environment
    KeyReader reader;      ///< bytes to keys, with the Esc wait and start-up's late replies
    TerminalClock clock;   ///< the session's: the time of bytes, and the waits
};
Keyboard keyboard;

void Prepare() {
    if (keyboard.ready) return;
    keyboard.ready = true;
    keyboard.reader.escWaitMs = KeyEscWaitMs(std::getenv("ESCDELAY"));
    keyboard.reader.decoder.linuxConsole = KeyTermIsLinuxConsole(std::getenv("TERM"));
    if (keyboard.clock.nowNs == nullptr) keyboard.clock = RealTerminalClock();
}

int64_t Now() { return keyboard.clock.nowNs(); }

// Reads what the terminal has ready. End of file or an error other than an interruption
// means the terminal is gone.
void ReadReady() {
    uint8_t bytes[256];
    ssize_t n = read(TtyFd(), bytes, sizeof bytes);
    if (n > 0) {
        KeyReaderBytes(keyboard.reader, bytes, static_cast<int>(n), Now());
        return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    SignalsHangUp();
}

// Keys go to the program only while it can be seen: on a terminal too small they wait, and
// Esc there ends the program, as Esc from the menu does, so that a window that cannot grow
// does not hold the user.
void Deliver() {
    if (DisplaySmall()) {
        if (KeysHoldEsc(keyboard.reader.keys)) {
            DisplayLeaveBlank();
            HostTerminate(0);
        }
        return;
    }
    if (keyboard.reader.keys.empty()) return;
    PcQueueKeys(keyboard.reader.keys.data(), static_cast<int>(keyboard.reader.keys.size()));
    keyboard.reader.keys.clear();
}

}  // namespace

void KeyboardTakeModes(const KeyModes& modes) {
    TtyAddMode(modes.set.c_str(), modes.undo.c_str());
    keyboard.reader.decoder.stKeys = modes.stKeys;
    keyboard.reader.decoder.digitPadKeys = modes.digitPadKeys;
}

void KeyboardTake(const StartupReplies& replies, const TerminalClock& clock) {
    keyboard.clock = clock;
    KeyReaderTakeReplies(keyboard.reader, replies, Now());
}

void KeyboardPoll() {
    Prepare();
    pollfd tty{TtyFd(), POLLIN, 0};
    if (keyboard.clock.wait(&tty, 1, 0) > 0 && tty.revents != 0) ReadReady();
    KeyReaderSettle(keyboard.reader, Now());
    Deliver();
}

void KeyboardWait() { KeyboardWaitFor(-1, 0, -1); }

KeyboardWake KeyboardWaitFor(int fd, short events, int timeoutMs) {
    Prepare();
    const int64_t deadline = timeoutMs < 0 ? -1 : Now() + static_cast<int64_t>(timeoutMs) * 1000000;
    for (;;) {
        DisplayService();
        DisplayPresent();
        Deliver();
        if (PcQueuedKeys() > 0) return KEYBOARD_KEY;
        int wait = KeyReaderWaitMs(keyboard.reader, Now());
        if (deadline >= 0) {
            const int64_t left = deadline - Now();
            if (left <= 0) return KEYBOARD_TIME_UP;
            int leftMs = static_cast<int>((left + 999999) / 1000000);
            wait = wait < 0 ? leftMs : std::min(wait, leftMs);
        }
        // Negative descriptors are left out by poll.
        pollfd fds[3] = {{TtyFd(), POLLIN, 0}, {SignalsWakeFd(), POLLIN, 0}, {fd, events, 0}};
        int r = keyboard.clock.wait(fds, 3, wait);
        if (r < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            SignalsHangUp();
        }
        if (fds[0].revents != 0) ReadReady();
        KeyReaderSettle(keyboard.reader, Now());
        if (fds[2].revents != 0) return KEYBOARD_FD_READY;
        // The wake descriptor is drained by DisplayService at the top of the loop.
    }
}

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

#include "machine/host.h"
#include "machine/keydecode.h"
#include "machine/pc.h"
#include "machine/terminal/display.h"
#include "machine/terminal/signals.h"
#include "machine/terminal/startup_query.h"
#include "machine/terminal/tty.h"

namespace {

struct Keyboard {
    bool ready;                 ///< the settings below are read from the environment
    KeyDecoder decoder;         ///< partial escape sequence or character between reads
    int escWaitMs;              ///< how long a started escape sequence may pause (ESCDELAY)
    std::vector<uint8_t> held;  ///< decoded keys not yet queued: none go to a screen not shown
    int64_t lastByteNs;         ///< monotonic time of the last byte read, for the Esc timeout
    StartupReplies replies;     ///< start-up's replies, while one is still owed
    int64_t repliesUntilNs;     ///< monotonic time after which none is awaited any more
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

void SettleEscape() {
    if (EscapeTimeLeft() == 0) KeyDecodeTimeout(keyboard.decoder, keyboard.held);
}

// Milliseconds left before a held start of a start-up reply counts as keys; -1 when none is
// held.
int ReplyTimeLeft() {
    if (!keyboard.replies.owed || keyboard.replies.held.empty()) return -1;
    int64_t left = keyboard.repliesUntilNs - NowNs();
    return left <= 0 ? 0 : static_cast<int>((left + 999999) / 1000000);
}

// The keys among the replies' input so far go to the decoder.
void DecodeRepliesInput(size_t from, size_t count) {
    KeyDecodeBytes(keyboard.decoder, keyboard.replies.input.data() + from, static_cast<int>(count), keyboard.held);
}

// Once the time for late replies is up, what is held of one is keys after all, settled as
// the decoder would have settled them when they came.
void StopAwaitingLateReply() {
    if (!keyboard.replies.owed || NowNs() < keyboard.repliesUntilNs) return;
    StopAwaitingReplies(keyboard.replies);
    DecodeRepliesInput(0, keyboard.replies.input.size());
    keyboard.replies.input.clear();
    SettleEscape();
}

// Terminal bytes to keys. While a start-up reply is owed, its bytes are taken out first: a
// reply that arrives late, even a byte at a time, is never read as keys.
void Decode(const uint8_t* bytes, int count) {
    StopAwaitingLateReply();
    if (!keyboard.replies.owed) {
        KeyDecodeBytes(keyboard.decoder, bytes, count, keyboard.held);
        return;
    }
    std::vector<uint8_t>& input = keyboard.replies.input;
    bool heldFromBefore = !keyboard.replies.held.empty();
    for (int i = 0; i < count; ++i) {
        const size_t released = ScanStartupByte(keyboard.replies, bytes[i]);
        if (released > 0 && heldFromBefore) {
            // An Esc held from an earlier read is keys after all: settled by the time it came.
            DecodeRepliesInput(0, released);
            SettleEscape();
            DecodeRepliesInput(released, input.size() - released);
        } else {
            DecodeRepliesInput(0, input.size());
        }
        input.clear();
        if (released > 0 || keyboard.replies.held.empty()) heldFromBefore = false;
    }
}

// Reads what the terminal has ready. End of file or an error other than an interruption
// means the terminal is gone.
void ReadReady() {
    uint8_t bytes[256];
    ssize_t n = read(TtyFd(), bytes, sizeof bytes);
    if (n > 0) {
        Decode(bytes, static_cast<int>(n));
        keyboard.lastByteNs = NowNs();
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
        if (KeysHoldEsc(keyboard.held)) {
            DisplayLeaveBlank();
            HostTerminate(0);
        }
        return;
    }
    if (keyboard.held.empty()) return;
    PcQueueKeys(keyboard.held.data(), static_cast<int>(keyboard.held.size()));
    keyboard.held.clear();
}

}  // namespace

void KeyboardTakeModes(const KeyModes& modes) {
    TtyAddMode(modes.set.c_str(), modes.undo.c_str());
    keyboard.decoder.stKeys = modes.stKeys;
    keyboard.decoder.digitPadKeys = modes.digitPadKeys;
}

void KeyboardTake(const StartupReplies& replies) {
    keyboard.replies = replies;
    keyboard.repliesUntilNs = NowNs() + static_cast<int64_t>(STARTUP_LATE_REPLY_MS) * 1000000;
    keyboard.lastByteNs = NowNs();
    DecodeRepliesInput(0, keyboard.replies.input.size());
    keyboard.replies.input.clear();
}

void KeyboardPoll() {
    Prepare();
    pollfd tty{TtyFd(), POLLIN, 0};
    if (poll(&tty, 1, 0) > 0 && tty.revents != 0) ReadReady();
    StopAwaitingLateReply();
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
        if (int reply = ReplyTimeLeft(); reply >= 0) wait = wait < 0 ? reply : std::min(wait, reply);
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
        StopAwaitingLateReply();
        SettleEscape();
        if (fds[2].revents != 0) return KEYBOARD_FD_READY;
        // The wake descriptor is drained by DisplayService at the top of the loop.
    }
}

// The controlling terminal. Its saved modes, the raw-mode flag and the bytes that undo the
// program's changes are read by signal handlers, so they are plain statics, changed only with
// every signal blocked.
#include "machine/terminal/tty.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

int tty = -1;
bool opened = false;
bool ttyIsStdout = false;
termios saved;                      // the modes the terminal had before raw mode
bool savedValid = false;            // saved holds them
volatile sig_atomic_t rawOn = 0;    // raw mode is on: a signal must put the modes back
bool rawWanted = false;             // the program has the terminal, a stop apart

// What a signal leaves on the screen: any escape sequence cut short is cancelled (CAN),
// colours reset, autowrap on, then the modes undone, the cursor visible on the line below the
// 80x25 frame, and the window's size put back.
constexpr char SIGNAL_RESTORE_HEAD[] = "\x18\x1b[0m\x1b[?7h";
constexpr char SIGNAL_RESTORE_TAIL[] = "\x1b[25;1H\r\n\x1b[?25h";

// The terminal modes the program sets beyond the line modes (TtyAddMode): every set, in
// order, and every undo, newest first; and the whole of what a signal writes.
constexpr size_t MODE_BYTES = 512;
struct Modes {
    char set[MODE_BYTES];
    size_t setLength;
    char undo[MODE_BYTES];
    size_t undoLength;
    char window[TTY_WINDOW_UNDO_MAX];  ///< what puts the window's size back (TtySetWindowUndo)
    size_t windowLength;
    char signalRestore[MODE_BYTES + sizeof SIGNAL_RESTORE_HEAD + sizeof SIGNAL_RESTORE_TAIL + TTY_WINDOW_UNDO_MAX];
    size_t signalRestoreLength;
};
Modes modes = {{}, 0, {}, 0, {}, 0, {}, 0};

void Append(char* to, size_t& length, const char* bytes, size_t count) {
    std::memcpy(to + length, bytes, count);
    length += count;
}

void ComposeSignalRestore() {
    modes.signalRestoreLength = 0;
    Append(modes.signalRestore, modes.signalRestoreLength, SIGNAL_RESTORE_HEAD, sizeof SIGNAL_RESTORE_HEAD - 1);
    Append(modes.signalRestore, modes.signalRestoreLength, modes.undo, modes.undoLength);
    Append(modes.signalRestore, modes.signalRestoreLength, SIGNAL_RESTORE_TAIL, sizeof SIGNAL_RESTORE_TAIL - 1);
    Append(modes.signalRestore, modes.signalRestoreLength, modes.window, modes.windowLength);
}

// Writes every byte, retrying interrupted writes.
bool WriteAll(const char* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(tty, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

struct [[nodiscard]] SignalsBlocked {
    sigset_t old;
    SignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &old);
    }
    ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &old, nullptr); }
};

}  // namespace

bool TtyOpen() {
    if (!opened) {
        opened = true;
        tty = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        // A terminal is the controlling one exactly when its session is the process's.
        ttyIsStdout = tty >= 0 && isatty(STDOUT_FILENO) && tcgetsid(STDOUT_FILENO) == getsid(0);
    }
    return tty >= 0;
}

int TtyFd() { return tty; }
bool TtyIsStdout() { return TtyOpen() && ttyIsStdout; }

bool TtyAddMode(const char* set, const char* undo) {
    size_t setCount = std::strlen(set);
    size_t undoCount = std::strlen(undo);
    {
        SignalsBlocked blocked;
        if (modes.setLength + setCount > MODE_BYTES || modes.undoLength + undoCount > MODE_BYTES) return false;
        Append(modes.set, modes.setLength, set, setCount);
        std::memmove(modes.undo + undoCount, modes.undo, modes.undoLength);
        std::memcpy(modes.undo, undo, undoCount);
        modes.undoLength += undoCount;
        ComposeSignalRestore();
    }
    if (rawOn && tty >= 0) WriteAll(set, setCount);
    return true;
}

std::string TtyRawMode() {
    if (tty < 0) return "No terminal.";
    if (!savedValid) {
        if (tcgetattr(tty, &saved) != 0) return std::string("Cannot read the terminal's modes: ") + std::strerror(errno) + ".";
        savedValid = true;
    }
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;  // Ctrl+C, Ctrl+\ and Ctrl+Z keep their meaning, as Ctrl+Break did
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH: keys typed while the program starts stay queued.
    int result;
    while ((result = tcsetattr(tty, TCSANOW, &raw)) != 0 && errno == EINTR) {
    }
    if (result != 0) return std::string("Cannot set the terminal's modes: ") + std::strerror(errno) + ".";
    {
        SignalsBlocked blocked;
        rawOn = 1;
        rawWanted = true;
        WriteAll(modes.set, modes.setLength);
    }
    return "";
}

void TtyResume() {
    if (rawWanted && !rawOn) TtyRawMode();
}

void TtyRestoreModes() {
    if (tty < 0 || !savedValid) return;
    {
        SignalsBlocked blocked;
        rawWanted = false;
        if (!rawOn) return;
        rawOn = 0;
        WriteAll(modes.undo, modes.undoLength);
    }
    while (tcsetattr(tty, TCSANOW, &saved) != 0 && errno == EINTR) {
    }
}

bool TtyWrite(const std::string& bytes) {
    if (tty < 0) return false;
    return WriteAll(bytes.data(), bytes.size());
}

void TtySize(int& cols, int& rows) {
    winsize ws{};
    if (tty >= 0 && ioctl(tty, TIOCGWINSZ, &ws) == 0) {
        cols = ws.ws_col;
        rows = ws.ws_row;
    } else {
        cols = 0;
        rows = 0;
    }
}

namespace {

// The signal's restore; the window's undo, which comes last, only when withWindow.
void RestoreBelowFrame(bool withWindow) {
    if (!rawOn || tty < 0) return;
    // In the background the job's shell owns the terminal and its modes; touching them would
    // stop the process (SIGTTOU) or upset the foreground job.
    if (tcgetpgrp(tty) != getpgrp()) return;
    int savedErrno = errno;
    rawOn = 0;
    (void)!write(tty, modes.signalRestore, modes.signalRestoreLength - (withWindow ? 0 : modes.windowLength));
    tcsetattr(tty, TCSANOW, &saved);
    errno = savedErrno;
}

}  // namespace

void TtyRestoreFromSignal() { RestoreBelowFrame(true); }

void TtyRestoreKeepingWindow() {
    SignalsBlocked blocked;
    RestoreBelowFrame(false);
}

void TtySetWindowUndo(const std::string& bytes) {
    SignalsBlocked blocked;
    modes.windowLength = 0;
    Append(modes.window, modes.windowLength, bytes.data(), std::min(bytes.size(), sizeof modes.window));
    ComposeSignalRestore();
}

void TtyUndoWindow() {
    std::string undo;
    {
        SignalsBlocked blocked;
        undo.assign(modes.window, modes.windowLength);
        modes.windowLength = 0;
        ComposeSignalRestore();
    }
    if (!undo.empty() && tty >= 0) WriteAll(undo.data(), undo.size());
}

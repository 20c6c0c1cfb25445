// The controlling terminal. Its saved modes and the raw-mode flag are read by signal
// handlers, so they are plain statics written before the flag is set.
#include "machine/terminal/tty.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace {

int tty = -1;
bool opened = false;
bool ttyIsStdout = false;
termios saved;                      // the modes the terminal had before raw mode
bool savedValid = false;            // saved holds them
volatile sig_atomic_t rawOn = 0;    // raw mode is on: a signal must put the modes back

// What a signal leaves on the screen: any escape sequence cut short is cancelled (CAN),
// colours reset, autowrap on, the cursor visible on the line below the 80x25 frame.
constexpr char SIGNAL_RESTORE[] = "\x18\x1b[0m\x1b[?7h\x1b[25;1H\r\n\x1b[?25h";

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

void TtyRawMode() {
    if (tty < 0) return;
    if (!savedValid) {
        if (tcgetattr(tty, &saved) != 0) return;
        savedValid = true;
    }
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;  // Ctrl+C, Ctrl+\ and Ctrl+Z keep their meaning, as Ctrl+Break did
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // TCSANOW, not TCSAFLUSH: keys typed while the program starts stay queued.
    while (tcsetattr(tty, TCSANOW, &raw) != 0 && errno == EINTR) {
    }
    rawOn = 1;
}

void TtyRestoreModes() {
    if (tty < 0 || !savedValid) return;
    rawOn = 0;
    while (tcsetattr(tty, TCSANOW, &saved) != 0 && errno == EINTR) {
    }
}

bool TtyWrite(const std::string& bytes) {
    if (tty < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(tty, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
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

void TtyRestoreFromSignal() {
    if (!rawOn || tty < 0) return;
    // In the background the job's shell owns the terminal and its modes; touching them would
    // stop the process (SIGTTOU) or upset the foreground job.
    if (tcgetpgrp(tty) != getpgrp()) return;
    int savedErrno = errno;
    rawOn = 0;
    (void)!write(tty, SIGNAL_RESTORE, sizeof SIGNAL_RESTORE - 1);
    tcsetattr(tty, TCSANOW, &saved);
    errno = savedErrno;
}

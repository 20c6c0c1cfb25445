// The terminal binding of the host seam: the PC's screen and keyboard on the controlling
// terminal, standard output, exec and the end of the process.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/host.h"
#include "machine/terminal/display.h"
#include "machine/terminal/keyboard.h"
#include "machine/terminal/signals.h"
#include "machine/terminal/tty.h"

namespace {

struct Session {
    bool started;     ///< Start has run
    bool hasTty;      ///< there is a controlling terminal, in raw mode while the program runs
    bool ended;       ///< the last frame is out and the modes are back
};
Session session;

constexpr char NO_TERMINAL[] = "No terminal: the shell needs one for its screen and keyboard.\n";

// Every way the process ends normally (Terminate, the return from main, exit) comes here.
void End() {
    if (!session.hasTty || session.ended) return;
    session.ended = true;
    DisplayService();
    DisplayFinish();
    TtyRestoreModes();
}

// Takes over the terminal the first time the screen or keyboard is needed.
bool Start() {
    if (!session.started) {
        session.started = true;
        session.hasTty = TtyOpen();
        if (session.hasTty) {
            SignalsInstall();
            TtyRawMode();
            DisplayStart();
            std::atexit(End);
        }
    }
    return session.hasTty && !session.ended;
}

void WriteStdout(const char* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(STDOUT_FILENO, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // standard output gone: nothing to tell it to
        done += static_cast<size_t>(n);
    }
}

}  // namespace

void HostPresent() {
    if (!Start()) return;
    DisplayService();
    DisplayPresent();
}

void HostPollKeys() {
    if (!Start()) return;
    DisplayService();
    KeyboardPoll();
}

void HostWaitKeys() {
    if (!Start()) {
        // Nothing could ever arrive: end cleanly rather than wait for ever.
        (void)!write(STDERR_FILENO, NO_TERMINAL, sizeof NO_TERMINAL - 1);
        std::exit(0);
    }
    KeyboardWait();
}

void HostStdOut(const char* bytes, int count) {
    if (count <= 0) return;
    if (TtyIsStdout()) {
        // As DOS console output: into video memory at the cursor, shown with the next frame.
        Start();
        ConWrite(bytes, count);
        return;
    }
    WriteStdout(bytes, static_cast<size_t>(count));
}

void HostExec(const std::string& path, const std::vector<std::string>& argv) {
    bool terminal = Start();
    if (terminal) {
        DisplayService();
        DisplayPresent();
        // The last frame stays; the next program gets the terminal's own modes.
        TtyRestoreModes();
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(path.c_str(), args.data());
    if (terminal) TtyRawMode();  // the fatal message that follows needs the screen
}

void HostTerminate(int code) {
    End();
    std::exit(code);
}

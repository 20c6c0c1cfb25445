// The terminal binding of the host seam: the PC's screen and keyboard on the controlling
// terminal, standard output, exec and the end of the process.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/host.h"
#include "machine/pc.h"
#include "machine/terminal/display.h"
#include "machine/terminal/dos_runner.h"
#include "machine/terminal/keyboard.h"
#include "machine/terminal/session.h"
#include "machine/terminal/terminal_clock.h"
#include "machine/terminal/tty.h"

namespace {

struct Session {
    bool started;     ///< Start has run
    bool hasTty;      ///< there is a usable controlling terminal
    bool taken;       ///< the terminal is in raw mode with the program's modes set
    bool ended;       ///< the last frame is out and the modes are back
};
Session session;

constexpr char NO_TERMINAL[] = "No terminal: the shell needs one for its screen and keyboard.\n";

void WriteAll(int fd, const char* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // gone: nothing to tell it to
        done += static_cast<size_t>(n);
    }
}

void Report(const std::string& problems) { WriteAll(STDERR_FILENO, problems.data(), problems.size()); }

// Gives the terminal back as it was, the last frame left on it with the cursor shown.
void Release() {
    if (!session.taken) return;
    session.taken = false;
    DisplayService();
    DisplayFinish();
    TtyRestoreModes();
}

// Every way the process ends normally (Terminate, the return from main, exit) comes here.
void End() {
    if (!session.hasTty || session.ended) return;
    session.ended = true;
    TerminalGiveBack();
    session.taken = false;
}

// Takes over the terminal the first time the screen or keyboard is needed, and again after
// it was given back for a write to standard output.
bool Start() {
    if (!session.started) {
        session.started = true;
        session.hasTty = TtyOpen();
        if (session.hasTty) {
            // Reported before the screen starts; the first frame clears them away on the
            // terminal, so they matter where standard error is kept.
            std::string problems;
            if (!TerminalTake(RealTerminalClock(), problems)) {
                Report(problems + "\n");
                session.hasTty = false;
                return false;
            }
            if (!problems.empty()) Report(problems);
            session.taken = true;
            std::atexit(End);
        }
    }
    if (!session.hasTty || session.ended) return false;
    if (!session.taken && TtyRawMode().empty()) session.taken = true;
    return true;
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
        WriteAll(STDERR_FILENO, NO_TERMINAL, sizeof NO_TERMINAL - 1);
        std::exit(0);
    }
    KeyboardWait();
}

void HostStdOut(const char* bytes, int count) {
    if (count <= 0) return;
    if (TtyIsStdout() && Start()) {
        // As DOS console output: into video memory at the cursor, shown with the next frame.
        ConWrite(bytes, count);
        return;
    }
    // Standard output can block (a pipe nobody reads): the terminal is given back first, and
    // taken again only if the screen is needed after.
    Release();
    WriteAll(STDOUT_FILENO, bytes, static_cast<size_t>(count));
}

namespace {

/// Hands the terminal over and replaces the process; returns the error number when the exec
/// fails, with the terminal taken back. A program that uses the terminal takes it with the
/// last frame on it and its own modes. The emulator draws in a window of its own and never
/// takes the terminal over: the frame stays, and what comes after it (the emulator's messages,
/// then the prompt) starts visible on the line below, as after a signal.
int ExecFromTerminal(const std::string& path, const std::vector<std::string>& argv, bool usesTerminal) {
    bool terminal = Start();
    if (terminal) {
        DisplayService();
        DisplayPresent();
        // For the emulator, the signal path's restore: colours reset, the cursor shown on the
        // line below the frame, the modes undone, the window's size left as it is (launches
        // leave it alone); what is left of TtyRestoreModes then only forgets raw mode.
        if (!usesTerminal) TtyRestoreKeepingWindow();
        TtyRestoreModes();
        session.taken = false;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(path.c_str(), args.data());
    int error = errno;
    // The fatal message that follows needs the screen: Start takes the terminal again, and
    // after the emulator's hand-over (the terminal moved under the frame) draws it in full.
    if (terminal && !usesTerminal) DisplayForget();
    return error;
}

}  // namespace

LaunchFailure HostLaunch(const LaunchPlan& plan) {
    return LaunchFromTerminal(plan, TerminalLaunchEnvNow(), ExecFromTerminal);
}

void HostTerminate(int code) {
    End();
    std::exit(code);
}

// Signal handlers and the self-pipe. Everything a handler touches is a plain static or a
// sig_atomic_t, and it calls only async-signal-safe functions.
#include "machine/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "machine/terminal/tty.h"

namespace {

int wakePipe[2] = {-1, -1};          // read end for the wait loop, write end for handlers
// Counts of events, raised only by handlers; the wait loop compares them with what it has
// seen, so an event that comes while it looks is never lost.
volatile sig_atomic_t resizes = 0;   // SIGWINCH
volatile sig_atomic_t resumes = 0;   // SIGCONT, or the return from our own stop
int resizesSeen = 0;
int resumesSeen = 0;
bool installed = false;

constexpr int ENDING[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int MAX_SIGNAL = 65;
struct sigaction previous[MAX_SIGNAL];  // what each ending signal did before, to pass it on

void Wake() {
    int savedErrno = errno;
    char b = 0;
    (void)!write(wakePipe[1], &b, 1);
    errno = savedErrno;
}

// A fault of the program itself: the faulting instruction runs again when the handler
// returns and faults again, now with the usual action (and the fault's own details).
bool IsFault(int sig, const siginfo_t* info) {
    bool faultSignal = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
    return faultSignal && info != nullptr && info->si_code > 0 && info->si_code != SI_KERNEL;
}

void OnEnd(int sig, siginfo_t* info, void*) {
    TtyRestoreFromSignal();
    sigaction(sig, &previous[sig], nullptr);
    // Anything else is raised again: it is delivered, with the usual action, on return.
    if (!IsFault(sig, info)) raise(sig);
}

void OnStop(int) {
    int savedErrno = errno;
    TtyRestoreFromSignal();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    struct sigaction mine {};
    sigaction(SIGTSTP, &dfl, &mine);
    sigset_t stop, old;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, &old);
    raise(SIGTSTP);  // the process stops here until SIGCONT
    sigprocmask(SIG_SETMASK, &old, nullptr);
    sigaction(SIGTSTP, &mine, nullptr);
    resumes = resumes + 1;
    Wake();
    errno = savedErrno;
}

void OnResize(int) {
    resizes = resizes + 1;
    Wake();
}

void OnContinue(int) {
    resumes = resumes + 1;
    Wake();
}

bool IgnoredAtStart(int sig) {
    struct sigaction now {};
    return sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_IGN;
}

void Install(int sig, void (*handler)(int), int flags, const sigset_t& mask) {
    struct sigaction act {};
    act.sa_handler = handler;
    act.sa_mask = mask;
    act.sa_flags = flags;
    sigaction(sig, &act, nullptr);
}

}  // namespace

void SignalsInstall() {
    if (installed) return;
    installed = true;
    if (pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
    }
    // While one handler runs, the others wait: a restore is never cut in two.
    sigset_t mask;
    sigemptyset(&mask);
    for (int sig : ENDING) sigaddset(&mask, sig);
    sigaddset(&mask, SIGTSTP);
    sigaddset(&mask, SIGWINCH);
    sigaddset(&mask, SIGCONT);

    for (int sig : ENDING) {
        struct sigaction old {};
        sigaction(sig, nullptr, &old);
        // A shell that starts a job with SIGINT or SIGQUIT ignored wants them ignored.
        if (old.sa_handler == SIG_IGN && sig != SIGSEGV && sig != SIGBUS && sig != SIGFPE &&
            sig != SIGILL && sig != SIGABRT)
            continue;
        previous[sig] = old;
        struct sigaction act {};
        act.sa_sigaction = OnEnd;
        act.sa_mask = mask;
        act.sa_flags = SA_SIGINFO;
        sigaction(sig, &act, nullptr);
    }
    if (!IgnoredAtStart(SIGTSTP)) Install(SIGTSTP, OnStop, SA_RESTART, mask);
    Install(SIGWINCH, OnResize, SA_RESTART, mask);
    Install(SIGCONT, OnContinue, SA_RESTART, mask);
}

int SignalsWakeFd() { return wakePipe[0]; }

SignalEvents SignalsTake() {
    char drain[64];
    if (wakePipe[0] >= 0) {
        while (read(wakePipe[0], drain, sizeof drain) > 0) {
        }
    }
    int r = resizes;
    int c = resumes;
    SignalEvents events{r != resizesSeen, c != resumesSeen};
    resizesSeen = r;
    resumesSeen = c;
    return events;
}

void SignalsHangUp() {
    TtyRestoreFromSignal();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGHUP, &dfl, nullptr);
    sigset_t hup;
    sigemptyset(&hup);
    sigaddset(&hup, SIGHUP);
    sigprocmask(SIG_UNBLOCK, &hup, nullptr);
    raise(SIGHUP);
    _exit(129);
}

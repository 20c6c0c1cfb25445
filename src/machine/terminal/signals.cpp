// Signal handlers and the self-pipe. Everything a handler touches is a plain static or a
// sig_atomic_t, and it calls only async-signal-safe functions.
#include "machine/terminal/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "machine/terminal/os_seam.h"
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

// The signals whose default action ends the process on every POSIX system; the system's own
// ones (OS_EXTRA_ENDING_SIGNALS) and the real-time signals come on top.
constexpr int COMMON_ENDING[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
};
struct sigaction previous[SIGNAL_LIMIT];  // what each ending signal did before, to pass it on

// Calls visit(sig) for every signal whose default action ends the process.
template <typename Visit>
void ForEachEndingSignal(Visit visit) {
    for (int sig : COMMON_ENDING) visit(sig);
    for (const int* sig = OS_EXTRA_ENDING_SIGNALS; *sig != 0; ++sig) visit(*sig);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int sig = SIGRTMIN; sig <= SIGRTMAX && sig < SIGNAL_LIMIT; ++sig) visit(sig);
#endif
}

bool IsFaultSignal(int sig) { return sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL; }

void Wake() {
    int savedErrno = errno;
    char b = 0;
    (void)!write(wakePipe[1], &b, 1);
    errno = savedErrno;
}

// A fault of the program itself: the faulting instruction runs again when the handler
// returns and faults again, now with the usual action (and the fault's own details).
bool IsFault(int sig, const siginfo_t* info) { return IsFaultSignal(sig) && OsSignalFromFault(info); }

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

void Note(std::string& problems, const std::string& what) {
    problems += what;
    problems += ": ";
    problems += std::strerror(errno);
    problems += ".\n";
}

void Install(int sig, void (*handler)(int), int flags, const sigset_t& mask, std::string& problems) {
    struct sigaction act {};
    act.sa_handler = handler;
    act.sa_mask = mask;
    act.sa_flags = flags;
    if (sigaction(sig, &act, nullptr) != 0) Note(problems, std::string("Cannot handle ") + strsignal(sig));
}

void InstallEnding(int sig, const sigset_t& mask, std::string& problems) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0) {
        Note(problems, std::string("Cannot handle ") + strsignal(sig));
        return;
    }
    // A signal ignored when the program started (SIGINT and SIGQUIT for a background job,
    // SIGHUP under nohup, SIGPIPE) stays ignored; a fault cannot be ignored.
    if (old.sa_handler == SIG_IGN && !IsFaultSignal(sig) && sig != SIGABRT) return;
    previous[sig] = old;
    struct sigaction act {};
    act.sa_sigaction = OnEnd;
    act.sa_mask = mask;
    act.sa_flags = SA_SIGINFO;
    if (sigaction(sig, &act, nullptr) != 0) Note(problems, std::string("Cannot handle ") + strsignal(sig));
}

}  // namespace

std::string SignalsInstall() {
    std::string problems;
    if (installed) return problems;
    installed = true;
    if (!OsOpenWakePipe(wakePipe)) {
        wakePipe[0] = wakePipe[1] = -1;
        Note(problems, "Cannot open the pipe that reports resizes at once (they show with the next key)");
    }
    // While one handler runs, the others wait: a restore is never cut in two.
    sigset_t mask;
    sigemptyset(&mask);
    ForEachEndingSignal([&](int sig) { sigaddset(&mask, sig); });
    sigaddset(&mask, SIGTSTP);
    sigaddset(&mask, SIGWINCH);
    sigaddset(&mask, SIGCONT);

    ForEachEndingSignal([&](int sig) { InstallEnding(sig, mask, problems); });
    struct sigaction tstp {};
    bool tstpIgnored = sigaction(SIGTSTP, nullptr, &tstp) == 0 && tstp.sa_handler == SIG_IGN;
    if (!tstpIgnored) Install(SIGTSTP, OnStop, SA_RESTART, mask, problems);
    Install(SIGWINCH, OnResize, SA_RESTART, mask, problems);
    Install(SIGCONT, OnContinue, SA_RESTART, mask, problems);
    return problems;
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

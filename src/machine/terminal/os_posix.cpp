// Any POSIX system: pipe and fcntl; the sender codes POSIX names.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "machine/terminal/os_seam.h"

namespace {

bool SetFlags(int fd) {
    int fdFlags = fcntl(fd, F_GETFD);
    int statusFlags = fcntl(fd, F_GETFL);
    return fdFlags >= 0 && statusFlags >= 0 && fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC) == 0 &&
           fcntl(fd, F_SETFL, statusFlags | O_NONBLOCK) == 0;
}

}  // namespace

bool OsOpenWakePipe(int fds[2]) {
    if (pipe(fds) != 0) return false;
    if (SetFlags(fds[0]) && SetFlags(fds[1])) return true;
    int savedErrno = errno;
    close(fds[0]);
    close(fds[1]);
    errno = savedErrno;
    return false;
}

bool OsSignalFromFault(const siginfo_t* info) {
    if (info == nullptr || info->si_code <= 0) return false;
    switch (info->si_code) {
    case SI_USER:
    case SI_QUEUE:
    case SI_TIMER:
    case SI_MESGQ:
    case SI_ASYNCIO: return false;
    default: return true;
    }
}

// Signals some systems add whose default action ends the process, where this one has them.
const int OS_EXTRA_ENDING_SIGNALS[] = {
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
    0};

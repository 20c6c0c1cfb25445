// Linux: pipe2 sets both flags at once; SI_KERNEL marks signals the kernel sent on its own.
#include <fcntl.h>
#include <unistd.h>

#include "machine/terminal/os_seam.h"

bool OsOpenWakePipe(int fds[2]) { return pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0; }

bool OsSignalFromFault(const siginfo_t* info) {
    return info != nullptr && info->si_code > 0 && info->si_code != SI_KERNEL;
}

const int OS_EXTRA_ENDING_SIGNALS[] = {SIGSTKFLT, SIGPWR, 0};

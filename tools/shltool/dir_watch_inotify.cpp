// Watching a directory with Linux's inotify.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dir_watch.h"

namespace {

// What counts as a change: writes count when the file is closed, so that a file is looked at
// once its writer is done with it; editors that save by renaming a new file into place give
// IN_MOVED_TO.
constexpr uint32_t CHANGES = IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                             IN_DELETE_SELF | IN_MOVE_SELF;

}  // namespace

bool DirWatchStart(DirWatch& watch, const std::string& dir, std::string& error) {
    watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch.fd < 0 || inotify_add_watch(watch.fd, dir.c_str(), CHANGES) < 0) {
        error = "cannot watch " + dir + " for changes: " + std::strerror(errno);
        DirWatchStop(watch);
        return false;
    }
    return true;
}

bool DirWatchTake(DirWatch& watch) {
    bool changed = false;
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = read(watch.fd, events, sizeof events);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return changed;
        changed = true;
    }
}

void DirWatchStop(DirWatch& watch) {
    if (watch.fd >= 0) close(watch.fd);
    watch.fd = -1;
}

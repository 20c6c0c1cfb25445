// Watching a directory with Linux's inotify.
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "dir_watch.h"

namespace {

// What counts as a change: writes count when the file is closed, so that a file is looked at
// once its writer is done with it; editors that save by renaming a new file into place give
// IN_MOVED_TO.
constexpr uint32_t CHANGES =
    IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
/// The directory leaving: its watch follows it no further.
constexpr uint32_t GONE = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED;
/// In the parent: the name coming and going.
constexpr uint32_t NAME_CHANGES = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR;

/// Watches whatever directory has the name now; -1 when none has.
void Arm(DirWatch& watch) {
    watch.folder = inotify_add_watch(watch.fd, watch.dir.c_str(), CHANGES | IN_ONLYDIR);
}

}  // namespace

bool DirWatchStart(DirWatch& watch, const std::string& dir, std::string& error) {
    watch.dir = dir;
    std::filesystem::path path = std::filesystem::absolute(dir).lexically_normal();
    if (path.filename().empty()) path = path.parent_path();
    watch.base = path.filename().string();
    watch.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch.fd >= 0) Arm(watch);
    if (watch.fd < 0 || watch.folder < 0) {
        error = "cannot watch " + dir + " for changes: " + std::strerror(errno);
        DirWatchStop(watch);
        return false;
    }
    // Without the parent's watch, a directory put in the name's place is taken up only with
    // the next change the old one sees.
    watch.parent = inotify_add_watch(watch.fd, path.parent_path().c_str(), NAME_CHANGES);
    return true;
}

bool DirWatchTake(DirWatch& watch) {
    bool changed = false, rearm = false;
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = read(watch.fd, events, sizeof events);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if (event->wd == watch.folder) {
                changed = true;
                if ((event->mask & GONE) != 0) {
                    // Moved away, it would go on reporting the old directory's changes.
                    if ((event->mask & IN_IGNORED) == 0) inotify_rm_watch(watch.fd, watch.folder);
                    watch.folder = -1;
                    rearm = true;
                }
            } else if (event->wd == watch.parent && event->len > 0 && watch.base == event->name) {
                changed = rearm = true;
            }
        }
    }
    if (rearm || watch.folder < 0) Arm(watch);
    return changed;
}

void DirWatchStop(DirWatch& watch) {
    if (watch.fd >= 0) close(watch.fd);
    watch.fd = watch.folder = watch.parent = -1;
}

// Where the system has no inotify: the preview cannot follow changes and says so.
#include "dir_watch.h"

bool DirWatchStart(DirWatch& watch, const std::string& dir, std::string& error) {
    watch.fd = -1;
    error = "cannot watch " + dir + " for changes: this system has no inotify";
    return false;
}

bool DirWatchTake(DirWatch&) { return false; }

void DirWatchStop(DirWatch& watch) { watch.fd = -1; }

// Watching a directory for changes to its files, so that shltool preview shows each save.
#pragma once

#include <string>

/// A watch on one directory.
struct DirWatch {
    int fd = -1;  ///< readable when something changed; -1 when not watching
};

/// Starts watching dir: a file written and closed, made, moved in or out, removed, or its
/// permissions changed; the directory itself moved or removed. False, with the reason in
/// error, when the system cannot watch it.
bool DirWatchStart(DirWatch& watch, const std::string& dir, std::string& error);

/// Takes what happened since the last call, without waiting. True when anything changed.
bool DirWatchTake(DirWatch& watch);

/// Stops watching.
void DirWatchStop(DirWatch& watch);

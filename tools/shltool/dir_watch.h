// Watching a directory for changes to its files, so that shltool preview shows each save.
#pragma once

#include <string>

/// A watch on the directory of a name: when another directory takes the name (the old one
/// moved away or removed, a copy put in its place), the watch moves to it.
struct DirWatch {
    int fd = -1;      ///< readable when something changed; -1 when not watching
    std::string dir;  ///< the directory's name, as given
    std::string base;  ///< its last part, as its parent lists it
    int folder = -1;  ///< the system's watch on the directory; -1 while none has the name
    int parent = -1;  ///< the watch on its parent, which sees the name come and go
};

/// Starts watching dir: a file written and closed, made, moved in or out, removed, or its
/// permissions changed; the directory itself moved, removed or replaced. False, with the
/// reason in error, when the system cannot watch it.
bool DirWatchStart(DirWatch& watch, const std::string& dir, std::string& error);

/// Takes what happened since the last call, without waiting. True when anything changed in
/// the directory of the name, or another directory took the name (then watched from now on).
bool DirWatchTake(DirWatch& watch);

/// Stops watching.
void DirWatchStop(DirWatch& watch);

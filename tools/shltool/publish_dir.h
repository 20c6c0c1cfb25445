// A folder published whole or not at all: its files are written into a new folder beside it,
// synced once, and that folder takes its place in one rename. Until then the folder holds what
// it held; after a failure the new folder is gone.
#pragma once

#include <sys/types.h>

#include <string>

/// The modes of what is published: anyone may read it (a web server runs as a user of its
/// own), only the publisher may change it.
constexpr mode_t PUBLISHED_FILE_MODE = 0644, PUBLISHED_FOLDER_MODE = 0755;

/// A folder being published.
struct PublishDir {
    std::string out;      ///< the folder it becomes, as the user named it (for messages)
    std::string target;   ///< out with its own links followed: the entry that is replaced
    std::string staging;  ///< the new folder beside target, being filled; "" when none
    bool keepOld = false;  ///< the old folder's entries that are not replaced go into the new one
    bool committed = false;
};

/// Makes the new folder beside out (whose missing parents are made). out may be missing, an
/// empty folder, or, when keepOld, a folder whose entries the new one keeps unless it replaces
/// them. False with the reason in error.
bool PublishBegin(const std::string& out, bool keepOld, PublishDir& dir, std::string& error);

/// Makes the folder relative (a path inside the new folder; its parent already made).
bool PublishFolder(PublishDir& dir, const std::string& relative, std::string& error);

/// Writes a new file relative holding bytes, with PUBLISHED_FILE_MODE. The bytes reach the
/// disk when the folder is committed.
bool PublishFile(PublishDir& dir, const std::string& relative, const std::string& bytes, std::string& error);

/// Writes a new file relative holding what the open file from holds from its offset on (read a
/// piece at a time, whatever its size), with PUBLISHED_FILE_MODE; fromName names it in errors.
bool PublishCopy(PublishDir& dir, const std::string& relative, int from, const std::string& fromName,
                 std::string& error);

/// Puts the new folder in place of the old one: the old one's entries carried over when
/// keepOld (each as the same file, link or folder; a link is never followed), everything
/// synced at once, the folder renamed into place and the old one removed. False with the
/// reason in error, leaving out as it was.
bool PublishCommit(PublishDir& dir, std::string& error);

/// Removes the new folder unless it was committed; harmless when called again.
void PublishAbandon(PublishDir& dir);

// shltool's outputs, written whole or not at all. The calls that change the disk go through a
// record of procedures, so that a test can make any one of them fail.
#pragma once

#include <sys/types.h>

#include <string>

/// The calls that change the disk, each as the system call of its name. SYSTEM_DISK holds the
/// system's own; a test passes procedures of its own that fail on purpose.
struct DiskCalls {
    int (*open)(const char* path, int flags, mode_t mode);
    ssize_t (*write)(int fd, const void* bytes, size_t count);
    ssize_t (*pwrite)(int fd, const void* bytes, size_t count, off_t at);
    int (*truncate)(int fd, off_t length);  ///< ftruncate
    int (*sync)(int fd);                    ///< fsync
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*unlink)(const char* path);
};

/// The system's calls.
extern const DiskCalls SYSTEM_DISK;

/// Writes every byte at the descriptor's offset, retrying interrupted writes; false with errno
/// set when the disk takes no more (ENOSPC for a write of nothing).
bool WriteEveryByte(const DiskCalls& disk, int fd, const std::string& bytes);

/// How writing an output went.
struct OutputResult {
    bool written = false;  ///< every byte is in the output, and the output is on the disk
    std::string error;     ///< why not: "cannot write PATH: reason"
    std::string note;      ///< what the user should know although it was written ("" for nothing)
};

/// Writes bytes to path, replacing what it holds. A symbolic link is written through, link by
/// link, to the file it leads to, which is created when missing; a loop of links is refused.
/// A plain file (or a new one) is written whole to a new file of a short name beside it, given
/// the old file's permissions and owner, synced, renamed into place, and its directory synced,
/// so that a failure or a power cut leaves either the old or the new file. A file with other
/// hard links, or one in a directory where no new file can be made, is written in place
/// instead (and a note says so for the latter): its old bytes are put back when the write
/// fails. A device or FIFO is written directly. Nothing but the tool's own unfinished file is
/// ever removed.
OutputResult WriteOutput(const DiskCalls& disk, const std::string& path, const std::string& bytes);

/// WriteOutput through the system's calls; a note goes to standard error ("shltool: note: ...").
/// On failure returns false and puts the reason in error.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error);

// A printer that is a file or a device of the system: its status, and a job written straight
// to it without ever waiting.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "machine/terminal/printer_status.h"

/// Checks the printer at path, of the given kind (not PRINTER_SERVICE), without waiting, and
/// returns its BIOS status: a port's own status for a parallel or USB printer; for a file,
/// 0x90 when it can be opened for appending (a missing one: created there) and
/// PRINTER_UNREACHABLE otherwise. When the printer is ready and was opened to be checked, *fd
/// receives that descriptor for the job that follows, so that the check takes nothing from
/// it (a FIFO's reader sees one writer for check and job); else *fd is -1. Creates nothing.
uint8_t DeviceCheck(PrinterKind kind, const std::string& path, int* fd);

/// Opens path for a job: for appending, non-blocking, creating a file when it is missing,
/// without waiting for a FIFO's reader. Returns the descriptor, or -1.
int DeviceOpen(const std::string& path);

/// Writes what the device takes at once, in order, unbuffered. Returns the number of bytes
/// taken (0 when it takes none now), or -1 when the device failed: an error, a full disk, a
/// file-size limit, a FIFO whose reader has gone (none of which ends the process).
int DeviceWrite(int fd, const uint8_t* bytes, int count);

/// A job's hold on a regular file, and what the job appended to it since.
struct FileJob {
    bool begun = false;  ///< the job may write: the file is held, or needs no hold
    bool held = false;   ///< a regular file taken for the job (locked where its file system locks)
    off_t start = 0;     ///< the file's size when the job took hold of it
    off_t appended = 0;  ///< bytes the job has appended since (DeviceJobWrote)
    dev_t device = 0;    ///< which file the job opened
    ino_t inode = 0;
};

/// Before a job's first byte: takes a regular file at fd for the job, with an exclusive
/// advisory lock (flock) that every job on it takes, so that the jobs of two shells follow one
/// another instead of mixing; the lock goes with the descriptor's close. Returns false, holding
/// nothing, while another job holds the file: try again later. A device or FIFO needs no hold.
/// Once it returned true, returns true at once.
bool DeviceJobHold(int fd, FileJob& job);

/// Counts bytes the printer took for the job (DeviceWrite's result; nothing for 0 or -1).
void DeviceJobWrote(FileJob& job, int count);

/// Takes back what a failed job appended to the regular file it holds, cutting the file to
/// its size at the job's start, so that it keeps only whole jobs; but only while path still
/// names the file the job opened and the file is as the job left it (not emptied, nothing
/// appended by anyone else since). Anything else is left as it is.
void DeviceUndoJob(int fd, const std::string& path, const FileJob& job);

/// Closes a descriptor from DeviceOpen or DeviceCheck. Returns false when the device reports
/// that bytes written did not arrive.
bool DeviceClose(int fd);

/// The process's handling of the signals that a failed write raises (SIGPIPE, SIGXFSZ).
struct WriteSignals {
    struct sigaction pipe, fileSize;
};

/// Ignores those signals for the length of a write, so that the write fails instead of the
/// process ending; returns the handling to put back with RestoreWriteSignals.
WriteSignals IgnoreWriteSignals();
void RestoreWriteSignals(const WriteSignals& saved);

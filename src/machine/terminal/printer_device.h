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

/// Where a job on fd starts: a regular file's size, -1 for anything else.
off_t DeviceJobStart(int fd);

/// Takes back what a failed job wrote to a regular file, cutting it to its size at start
/// (DeviceJobStart; nothing happens for -1), so that it keeps only whole jobs.
void DeviceUndoJob(int fd, off_t start);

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

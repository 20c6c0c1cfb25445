// Files, far memory, standard output, program execution, process end and the fatal path.
#pragma once

#include <cstdint>
#include <string>

#include "machine/launch_plan.h"

/// Writes formatted text (%s, %d) to standard output; LF goes out as CR LF.
void StdPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// 65,535: the most bytes that one file read moves, and the most that a far block's data may
/// span, since positions inside a block advance by 16-bit offset within one segment.
constexpr uint32_t SEGMENT_LIMIT = 65535;

/// Opens a file of the current directory for binary reading. When the exact name does not
/// exist, the one entry whose name matches it without regard to letter case is opened.
/// Returns a handle, or -1.
int FileOpenRead(const char* path);
/// Reads up to count (at most SEGMENT_LIMIT) bytes. Returns the bytes read, or -1 on an error,
/// whose errno value is kept in lastFileErrno.
int32_t FileRead(int handle, void* buffer, uint32_t count);
/// Length of the open file in bytes.
uint32_t FileLength(int handle);
void FileClose(int handle);

/// The errno value of the last failed file read, 0 when none failed.
extern int lastFileErrno;

/// Allocates a far block of size bytes; null when the far heap cannot grant it, and always
/// for 0 bytes.
uint8_t* FarAlloc(uint32_t size);
/// Returns a block from FarAlloc to the far heap. Null is ignored.
void FarFree(void* block);
/// Bytes of far memory not yet granted.
uint32_t FarCoreLeft();

constexpr uint32_t FAR_HEAP_DEFAULT = 524288;  // like DOS conventional memory, counted exactly

/// Runs the program at path (a file of the current directory, no search path) with the
/// arguments argv[1] on, up to a null one (argv[0] is not passed on): PlanLaunch decides what
/// it is and what it gets, HostLaunch starts it, replacing the process. Returns -1 when it
/// cannot be run, and says why in failure when it is not null.
int ExecProgram(const char* path, const char* const argv[], LaunchFailure* failure);
int ExecProgram(const char* path, const char* const argv[]);

/// Ends the process with the exit code, standard output flushed.
[[noreturn]] void Terminate(int code);

/// Fatal error: light grey on black, clear screen, the message (a format with %s and %d) on
/// standard output at the top left, normal cursor, exit code 0.
[[noreturn]] void ShellError(const char* format, ...) __attribute__((format(printf, 1, 2)));

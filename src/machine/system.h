// Files, far memory, standard output, program execution, process end and the fatal path.
#pragma once

#include <cstdint>
#include <string>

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

/// Why ExecProgram could not run a program.
enum ExecOutcome {
    EXEC_NOT_RUN,       ///< missing, or the system cannot run it
    EXEC_NO_EMULATOR,   ///< a DOS program, and no DOS emulator to run it
    EXEC_NO_DISPLAY,    ///< a DOS program, and no graphical display for the emulator's window
    EXEC_WINDOWS,       ///< a Windows program
    EXEC_ARGUMENT,      ///< a DOS program, and an argument the emulator cannot pass unchanged
    EXEC_DEVICE_NAME,   ///< a DOS program named like a DOS device, which DOS would open instead
    EXEC_NOT_IN_PAGE,   ///< a host that starts programs itself (a web page) has no way to start it
    EXEC_NO_PAGE_EMULATOR,  ///< a DOS program, and the host that starts programs itself has no emulator
};
struct ExecFailure {
    ExecOutcome outcome = EXEC_NOT_RUN;
    std::string argument;  ///< the argument, for EXEC_ARGUMENT
};

/// Replaces the process with the program at path (relative to the current directory, no
/// search path). argv is null-ended; argv[0] is not passed on. The later entries, up to a null
/// or empty one, form the command line within 126 characters (each costs a space plus its
/// length; the first that does not fit ends the list). A DOS program (an "MZ" file not made
/// for Windows, or a .COM image the system refuses) runs in the DOS emulator, which replaces
/// the process instead. Where the host starts programs itself (HostStartsPrograms), it is
/// asked first for a program of its own under the name, then for its DOS emulator; nothing
/// else runs there. Returns -1 when the program cannot be run, and says why in failure
/// when it is not null.
int ExecProgram(const char* path, const char* const argv[], ExecFailure* failure);
int ExecProgram(const char* path, const char* const argv[]);

/// Ends the process with the exit code, standard output flushed.
[[noreturn]] void Terminate(int code);

/// Fatal error: light grey on black, clear screen, the message (a format with %s and %d) on
/// standard output at the top left, normal cursor, exit code 0.
[[noreturn]] void ShellError(const char* format, ...) __attribute__((format(printf, 1, 2)));

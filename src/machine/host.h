// The seam between the PC model and the machine it runs on. Three bindings implement it, chosen
// at link time: terminal/ (the real program), headless/ (tests, tools, benchmarks) and web/
// (the program in a web page).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/launch_plan.h"

/// Brings the display up to date with video memory and the cursor.
void HostPresent();
/// Moves keys that have already arrived into the key queue, without waiting.
void HostPollKeys();
/// Waits until at least one key byte is in the key queue.
void HostWaitKeys();

/// Standard output. When standard output is the console, the bytes are written through the
/// console into video memory (the binding decides); otherwise they go to the stream.
void HostStdOut(const char* bytes, int count);

/// Printer port 1 status in the BIOS layout.
uint8_t HostPrinterStatus();
/// Starts a print job on the printer; false when it cannot start one.
bool HostPrinterJobBegin();
/// Ends the print job; true when the printer took it whole and accepted it.
bool HostPrinterJobEnd();
/// Hands bytes to the printer. Returns how many it took (outside a job: all, dropped), or -1
/// when it failed, which fails the job. Without wait it takes what the printer accepts at once,
/// possibly nothing; with wait, while the printer takes nothing it waits, keeping the screen
/// and the keyboard served, until the printer takes bytes or a key is in the key queue (then
/// it returns 0).
int HostPrinterWrite(const uint8_t* bytes, int count, bool wait);

/// The files of the current directory, for the DOS file services; names are used exactly as
/// given. True when an entry of exactly that name exists, whatever its kind.
bool HostFileExists(const std::string& name);
/// The names of the current directory's entries.
std::vector<std::string> HostDirectoryNames();
/// Opens a plain file for reading. Returns a handle (0 or more), or -1 when there is no plain
/// file of that name.
int HostFileOpen(const std::string& name);
/// Reads up to count bytes. Returns the bytes read (0 at the end), or -1 with the system's
/// error code in *error (EBADF for a handle that is not open).
int32_t HostFileRead(int handle, void* buffer, uint32_t count, int* error);
/// Length of the open file in bytes; 0 for a handle that is not open.
uint32_t HostFileLength(int handle);
/// Closes the handle; one that is not open is ignored.
void HostFileClose(int handle);

/// Starts the program as plan says (launch_plan.h): replaces the process (a page: ends the
/// run and hands over), with the last frame left on the display for what comes next. The host
/// decides its way with DecideLaunch and finds its own runners. Returns only when nothing
/// started, with why.
LaunchFailure HostLaunch(const LaunchPlan& plan);

/// Ends the process with the exit code.
[[noreturn]] void HostTerminate(int code);

// The seam between the PC model and the machine it runs on. Two bindings implement it, chosen
// at link time: terminal/ (the real program) and headless/ (tests, tools, benchmarks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
void HostPrinterJobBegin();
void HostPrinterJobEnd();
void HostPrinterWrite(const uint8_t* bytes, int count);

/// Replaces the process: path is the resolved file, argv the full vector (argv[0] the
/// program's path). Returns only on failure.
void HostExec(const std::string& path, const std::vector<std::string>& argv);

/// Ends the process with the exit code.
[[noreturn]] void HostTerminate(int code);

// A printer that is a file or a device of the system: its status, and a job written straight
// to it.
#pragma once

#include <cstdint>
#include <string>

#include "machine/terminal/printer_status.h"

/// The BIOS status of the printer at path, of the given kind (not PRINTER_SERVICE): the port's
/// own status for a parallel or USB printer; for a file, 0x90 when it can be opened for
/// appending and PRINTER_UNREACHABLE otherwise. Creates nothing and never waits.
uint8_t DevicePrinterStatus(PrinterKind kind, const std::string& path);

/// Opens path for appending, creating a file when it is missing, without waiting for a
/// FIFO's reader. Returns the descriptor, or -1.
int DeviceOpen(const std::string& path);

/// Writes every byte to fd at once, in order, unbuffered. Returns false when the device
/// refused them (a FIFO whose reader has gone included, which does not end the process).
bool DeviceWrite(int fd, const uint8_t* bytes, int count);

/// Closes a descriptor from DeviceOpen.
void DeviceClose(int fd);

// The printer: a byte stream to the system's printer and the BIOS status of printer port 1.
#pragma once

#include <cstdint>

constexpr uint8_t PRINTER_READY = 0x90;  // not busy + selected, every other bit clear

/// The BIOS status byte of printer port 1 (bit 0 time-out, 3 I/O error, 4 selected,
/// 5 out of paper, 6 acknowledge, 7 not busy). The printer is ready exactly at 0x90.
uint8_t PrinterStatus();
/// Starts one print job; the bytes sent until PrinterJobEnd belong to it.
void PrinterJobBegin();
/// Ends the current print job with what was sent.
void PrinterJobEnd();
/// Sends one byte (the form feed, 12).
void PrinterPutByte(int byte);
/// Sends formatted text (%s, %d) unchanged and unbuffered; errors are not reported.
void PrinterPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Sends bytes literally, unbuffered.
void PrinterWrite(const char* bytes, int count);

// The printer: a byte stream to the system's printer and the BIOS status of printer port 1.
#pragma once

#include <cstdint>

constexpr uint8_t PRINTER_READY = 0x90;  // not busy + selected, every other bit clear

/// Where the bytes sent to the printer stand (PrinterFlush).
enum PrinterFlow {
    PRINTER_SENT,    // the printer has taken every byte sent
    PRINTER_KEY,     // bytes still wait for the printer, and a key has arrived meanwhile
    PRINTER_FAILED,  // the printer failed: what it had not taken is lost, and so is the job
};

/// The BIOS status byte of printer port 1 (bit 0 time-out, 3 I/O error, 4 selected,
/// 5 out of paper, 6 acknowledge, 7 not busy). The printer is ready exactly at 0x90.
uint8_t PrinterStatus();
/// Starts one print job; the bytes sent until PrinterJobEnd belong to it. Returns false when
/// the printer refused to start a job: nothing sent then reaches it.
bool PrinterJobBegin();
/// Ends the current print job with what the printer has taken; bytes still waiting for it are
/// dropped. Returns true when the job arrived whole: every byte sent was taken and the printer
/// accepted the job at its end.
bool PrinterJobEnd();
/// Sends one byte (the form feed, 12).
void PrinterPutByte(int byte);
/// Sends formatted text (%s, %d) unchanged.
void PrinterPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Sends bytes literally.
void PrinterWrite(const char* bytes, int count);
/// The bytes sent reach the printer in order, at once as far as it takes them; the rest wait
/// for it, never holding up the caller. Hands the waiting bytes over, waiting for the printer
/// as long as it takes none, until it has taken them all, it fails, or a key arrives (the
/// bytes then go on waiting; the caller reads the key and calls again).
PrinterFlow PrinterFlush();

// The system print service (CUPS) as the printer: a queue's state as the printer's status, and
// a print job streamed to the queue as one plain-text document.
#pragma once

#include <cstdint>
#include <string>

/// The BIOS status of the queue (empty: the default queue) in the printer status layout
/// (BiosStatusFromQueue). Never prompts for a password and gives up after a few seconds.
uint8_t ServicePrinterStatus(const std::string& queue);

/// Creates a job on the queue (empty: the default queue) and starts its one plain-text
/// document. Returns false when no job could be started; the job's bytes are then dropped.
bool ServiceJobBegin(const std::string& queue);

/// Streams bytes to the job's document at once, transcoded to UTF-8 (PrinterTextUtf8). A
/// service that stops taking them loses the rest of the job; nothing is reported.
void ServiceJobWrite(const uint8_t* bytes, int count);

/// Finishes the job's document with what was sent, and lets the service print it.
void ServiceJobEnd();

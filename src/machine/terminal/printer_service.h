// The system print service (CUPS) as the printer: a queue's state as the printer's status, and
// a print job streamed to the queue as one plain-text document.
#pragma once

#include <cstdint>
#include <string>

/// The BIOS status of the queue (empty: the default queue) in the printer status layout
/// (BiosStatusFromQueue). Never prompts for a password and gives up after a few seconds.
uint8_t ServicePrinterStatus(const std::string& queue);

/// Creates a job on the queue (empty: the default queue) and starts its one plain-text
/// document. Returns false when no job could be started (no service, no such queue, or the
/// service refused the job, a quota reached for one).
bool ServiceJobBegin(const std::string& queue);

/// Streams bytes to the job's document, transcoded to UTF-8 (PrinterTextUtf8), when the
/// connection takes them at once. Returns count, 0 when the connection takes nothing now, or
/// -1 when the service stopped taking the document: the job is then lost.
int ServiceJobWrite(const uint8_t* bytes, int count);

/// The job's connection, to wait on until it takes bytes again; -1 when there is none.
int ServiceJobFd();

/// Finishes the job's document with what was sent and lets the service print it, once the
/// service has answered that the job still awaits it. Returns true when the service accepted
/// the whole document and says the job is pending, held, printing or printed; any other job
/// (failed, cancelled meanwhile, or one the service stopped answering for) is cancelled and
/// checked to be, or, without an answer, cancelled before the next request to the service.
bool ServiceJobEnd();

// A build without the print service: no queue is ever found, so a queue named as the printer
// (or none named at all) gets the printer problem screen; files and devices print as ever.
#include "machine/terminal/printer_service.h"

#include "machine/terminal/printer_status.h"

uint8_t ServicePrinterStatus(const std::string&) { return BiosStatusFromQueue(false, 0, false); }

bool ServiceJobBegin(const std::string&) { return false; }

int ServiceJobWrite(const uint8_t*, int) { return -1; }

int ServiceJobFd() { return -1; }

bool ServiceJobEnd() { return false; }

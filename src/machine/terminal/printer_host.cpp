// The printer side of the terminal binding.
#include "machine/host.h"

uint8_t HostPrinterStatus() { return 0x08; }
void HostPrinterJobBegin() {}
void HostPrinterJobEnd() {}
void HostPrinterWrite(const uint8_t*, int) {}

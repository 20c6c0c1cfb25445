// Printer operations of the PC model: every byte goes straight to the host, in order.
#include "machine/printer.h"

#include <cstdarg>

#include "machine/format.h"
#include "machine/host.h"

uint8_t PrinterStatus() { return HostPrinterStatus(); }
void PrinterJobBegin() { HostPrinterJobBegin(); }
void PrinterJobEnd() { HostPrinterJobEnd(); }

void PrinterPutByte(int byte) {
    auto b = static_cast<uint8_t>(byte);
    HostPrinterWrite(&b, 1);
}

void PrinterWrite(const char* bytes, int count) {
    if (count > 0) HostPrinterWrite(reinterpret_cast<const uint8_t*>(bytes), count);
}

void PrinterPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    PrinterWrite(text.data(), static_cast<int>(text.size()));
}

// Printer operations of the PC model. Bytes go to the host in order; those that the printer
// does not take at once wait here, so that a printer that stops taking bytes never holds up
// the keyboard.
#include "machine/printer.h"

#include <cstdarg>
#include <string>

#include "machine/format.h"
#include "machine/host.h"
#include "machine/reset.h"

namespace {

/// The bytes on their way to the printer.
struct PrinterOutput {
    std::string waiting;  ///< sent but not yet taken by the printer, in order
    bool failed = false;  ///< the printer failed since the job began: bytes are dropped
};

PrinterOutput output;

/// Hands the waiting bytes to the host until it has taken them all or takes no more; with
/// wait, the host waits while the printer takes nothing, until it takes bytes again or a key
/// arrives. Returns false when the printer has failed.
bool HandOver(bool wait) {
    while (!output.waiting.empty() && !output.failed) {
        int taken = HostPrinterWrite(reinterpret_cast<const uint8_t*>(output.waiting.data()),
                                     static_cast<int>(output.waiting.size()), wait);
        if (taken < 0) {
            output.failed = true;
            output.waiting.clear();
            break;
        }
        output.waiting.erase(0, static_cast<size_t>(taken));
        if (taken == 0) break;
    }
    return !output.failed;
}

}  // namespace

uint8_t PrinterStatus() { return HostPrinterStatus(); }

bool PrinterJobBegin() {
    output = PrinterOutput{};
    if (HostPrinterJobBegin()) return true;
    output.failed = true;
    return false;
}

bool PrinterJobEnd() {
    bool whole = !output.failed && output.waiting.empty();
    output = PrinterOutput{};
    bool accepted = HostPrinterJobEnd();
    return whole && accepted;
}

void PrinterPutByte(int byte) {
    char b = static_cast<char>(byte);
    PrinterWrite(&b, 1);
}

void PrinterWrite(const char* bytes, int count) {
    if (count <= 0 || output.failed) return;
    output.waiting.append(bytes, static_cast<size_t>(count));
    HandOver(false);
}

void PrinterPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    PrinterWrite(text.data(), static_cast<int>(text.size()));
}

void PcResetPrinter() { output = PrinterOutput{}; }

PrinterFlow PrinterFlush() {
    if (!HandOver(true)) return PRINTER_FAILED;
    return output.waiting.empty() ? PRINTER_SENT : PRINTER_KEY;
}

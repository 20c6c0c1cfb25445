// The printer side of the terminal binding: TEXTSHELL_PRINTER names a file or a device, which
// each print job opens for appending and closes at its end.
#include <cstdlib>

#include "machine/host.h"
#include "machine/terminal/printer_device.h"
#include "machine/terminal/printer_status.h"

namespace {

/// The print job under way.
struct PrinterJob {
    PrinterRoute route{PRINTER_NONE, ""};  ///< where its bytes go, fixed at its begin
    int fd = -1;                           ///< the open file or device, -1 when none
};

PrinterJob job;

PrinterRoute CurrentRoute() { return PrinterRouteOf(std::getenv("TEXTSHELL_PRINTER")); }

}  // namespace

uint8_t HostPrinterStatus() {
    PrinterRoute route = CurrentRoute();
    if (route.kind == PRINTER_NONE) return PRINTER_UNREACHABLE;
    return DevicePrinterStatus(route.kind, route.target);
}

void HostPrinterJobBegin() {
    HostPrinterJobEnd();
    job.route = CurrentRoute();
    if (job.route.kind != PRINTER_NONE) job.fd = DeviceOpen(job.route.target);
}

void HostPrinterWrite(const uint8_t* bytes, int count) {
    if (job.fd < 0) return;
    // The printer is not watched while printing: a device that stops taking bytes loses the
    // rest of the job, and printing goes on as if it had taken them.
    if (!DeviceWrite(job.fd, bytes, count)) {
        DeviceClose(job.fd);
        job.fd = -1;
    }
}

void HostPrinterJobEnd() {
    DeviceClose(job.fd);
    job = PrinterJob{};
}

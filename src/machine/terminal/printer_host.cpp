// The printer side of the terminal binding. TEXTSHELL_PRINTER picks the printer: unset or
// empty, the print service's default queue; "cups:NAME", its queue NAME; anything else, a file
// or device that each print job opens for appending and closes at its end.
#include <cstdlib>

#include "machine/host.h"
#include "machine/terminal/printer_device.h"
#include "machine/terminal/printer_service.h"
#include "machine/terminal/printer_status.h"

namespace {

/// The print job under way.
struct PrinterJob {
    bool open = false;                        ///< between a job's begin and its end
    PrinterRoute route{PRINTER_SERVICE, ""};  ///< where its bytes go, fixed at its begin
    int fd = -1;                              ///< the open file or device, -1 when none
};

PrinterJob job;

PrinterRoute CurrentRoute() { return PrinterRouteOf(std::getenv("TEXTSHELL_PRINTER")); }

}  // namespace

uint8_t HostPrinterStatus() {
    PrinterRoute route = CurrentRoute();
    if (route.kind == PRINTER_SERVICE) return ServicePrinterStatus(route.target);
    return DevicePrinterStatus(route.kind, route.target);
}

void HostPrinterJobBegin() {
    HostPrinterJobEnd();
    job.open = true;
    job.route = CurrentRoute();
    if (job.route.kind == PRINTER_SERVICE)
        ServiceJobBegin(job.route.target);
    else
        job.fd = DeviceOpen(job.route.target);
}

void HostPrinterWrite(const uint8_t* bytes, int count) {
    // Bytes sent outside a job have no printer to go to.
    if (!job.open) return;
    if (job.route.kind == PRINTER_SERVICE) {
        ServiceJobWrite(bytes, count);
        return;
    }
    if (job.fd < 0) return;
    // The printer is not watched while printing: a device that stops taking bytes loses the
    // rest of the job, and printing goes on as if it had taken them.
    if (!DeviceWrite(job.fd, bytes, count)) {
        DeviceClose(job.fd);
        job.fd = -1;
    }
}

void HostPrinterJobEnd() {
    if (!job.open) return;
    if (job.route.kind == PRINTER_SERVICE)
        ServiceJobEnd();
    else
        DeviceClose(job.fd);
    job = PrinterJob{};
}

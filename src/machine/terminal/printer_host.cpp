// The printer side of the terminal binding. TEXTSHELL_PRINTER picks the printer: unset or
// empty, the print service's default queue; "cups:NAME", its queue NAME; anything else, a file
// or device that each print job opens for appending and closes at its end.
#include <poll.h>

#include <cstdlib>

#include "machine/host.h"
#include "machine/terminal/keyboard.h"
#include "machine/terminal/printer_device.h"
#include "machine/terminal/printer_service.h"
#include "machine/terminal/printer_status.h"

namespace {

/// How long to wait before trying again a device whose driver calls it ready but that takes
/// nothing (a parallel port's driver has no readiness to report).
constexpr int RETRY_MS = 50;

/// The print job under way.
struct PrinterJob {
    bool open = false;                        ///< between a job's begin and its end
    PrinterRoute route{PRINTER_SERVICE, ""};  ///< where its bytes go, fixed at its begin
    int fd = -1;                              ///< the open file or device, -1 when none
    FileJob file;                             ///< the job's hold on a file, and what it appended
    bool failed = false;                      ///< the printer failed: the job is lost
};

/// A file or device that the last printer check opened, kept for the job that follows it.
struct CheckedDevice {
    std::string path;
    int fd = -1;
};

PrinterJob job;
CheckedDevice checked;

PrinterRoute CurrentRoute() { return PrinterRouteOf(std::getenv("TEXTSHELL_PRINTER")); }

void ForgetChecked() {
    DeviceClose(checked.fd);
    checked = CheckedDevice{};
}

/// The descriptor for a job on path: the one its check opened, or a new one.
int OpenForJob(const std::string& path) {
    if (checked.fd >= 0 && checked.path == path) {
        int fd = checked.fd;
        checked = CheckedDevice{};
        return fd;
    }
    ForgetChecked();
    return DeviceOpen(path);
}

/// What the printer takes of bytes at once: a count, 0, or -1 when it failed. A file that
/// another job holds takes nothing until that job ends.
int TakeNow(const uint8_t* bytes, int count) {
    if (job.route.kind == PRINTER_SERVICE) return ServiceJobWrite(bytes, count);
    if (!DeviceJobHold(job.fd, job.file)) return 0;
    int taken = DeviceWrite(job.fd, bytes, count);
    DeviceJobWrote(job.file, taken);
    return taken;
}

/// True while the job waits for a file that another job holds: no descriptor says when it is
/// free, so the wait is a pause.
bool WaitingForTheFile() { return job.route.kind != PRINTER_SERVICE && !job.file.begun; }

int JobFd() { return job.route.kind == PRINTER_SERVICE ? ServiceJobFd() : job.fd; }

}  // namespace

uint8_t HostPrinterStatus() {
    ForgetChecked();
    PrinterRoute route = CurrentRoute();
    if (route.kind == PRINTER_SERVICE) return ServicePrinterStatus(route.target);
    int fd = -1;
    uint8_t status = DeviceCheck(route.kind, route.target, &fd);
    if (fd >= 0) checked = CheckedDevice{route.target, fd};
    return status;
}

bool HostPrinterJobBegin() {
    HostPrinterJobEnd();
    job.open = true;
    job.route = CurrentRoute();
    if (job.route.kind == PRINTER_SERVICE) {
        job.failed = !ServiceJobBegin(job.route.target);
    } else {
        job.fd = OpenForJob(job.route.target);
        job.failed = job.fd < 0;
    }
    if (!job.failed) return true;
    job = PrinterJob{};
    return false;
}

int HostPrinterWrite(const uint8_t* bytes, int count, bool wait) {
    // Bytes sent outside a job have no printer to go to.
    if (!job.open) return count;
    if (job.failed) return -1;
    bool pollable = true;
    for (;;) {
        int taken = TakeNow(bytes, count);
        if (taken < 0) {
            job.failed = true;
            if (job.route.kind != PRINTER_SERVICE) DeviceUndoJob(job.fd, job.route.target, job.file);
            return -1;
        }
        if (taken > 0 || !wait) return taken;
        // The printer takes nothing now: wait for it or for a key, whichever comes first. When
        // the device was called ready and still took nothing, the next wait is a short pause
        // instead, so that such a driver is tried at intervals rather than in a busy loop.
        if (WaitingForTheFile()) pollable = false;
        KeyboardWake wake = KeyboardWaitFor(pollable ? JobFd() : -1, POLLOUT, pollable ? -1 : RETRY_MS);
        if (wake == KEYBOARD_KEY) return 0;
        pollable = wake != KEYBOARD_FD_READY;
    }
}

bool HostPrinterJobEnd() {
    if (!job.open) return false;
    bool whole = !job.failed;
    if (job.route.kind == PRINTER_SERVICE)
        whole = ServiceJobEnd() && whole;
    else
        whole = DeviceClose(job.fd) && whole;
    job = PrinterJob{};
    return whole;
}

// Printer files and devices: status through the kernel's printer drivers, and plain writes.
#include "machine/terminal/printer_device.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "machine/printer.h"
#include "machine/terminal/printer_port.h"

namespace {

/// The port status register of a parallel or USB printer device, PORT_NO_ANSWER, or
/// PORT_NOT_REPORTED.
int PortStatus(const std::string& path) {
    // Non-blocking, so that the open neither waits nor checks the printer on its own.
    int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return PORT_NO_ANSWER;
    int status = PortStatusRegister(fd);
    close(fd);
    return status;
}

/// True when path can be opened for appending. A file that is missing counts when it could
/// be created there; the test leaves nothing behind.
bool CanAppend(const std::string& path) {
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    if (errno != ENOENT) return false;
    fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    close(fd);
    unlink(path.c_str());
    return true;
}

}  // namespace

uint8_t DevicePrinterStatus(PrinterKind kind, const std::string& path) {
    switch (kind) {
    case PRINTER_PARALLEL:
    case PRINTER_USB:
        return BiosStatusFromPort(kind, PortStatus(path));
    case PRINTER_FILE:
        return CanAppend(path) ? PRINTER_READY : PRINTER_UNREACHABLE;
    case PRINTER_SERVICE:
        break;
    }
    return PRINTER_UNREACHABLE;
}

int DeviceOpen(const std::string& path) {
    // Opened without waiting (a FIFO with no reader fails at once), then written blocking,
    // so that every byte reaches the device.
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool DeviceWrite(int fd, const uint8_t* bytes, int count) {
    // A reader that goes away raises SIGPIPE, whose default ends the process with the terminal
    // still raw: it is ignored for the write, and the write fails instead.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    bool ok = true;
    while (count > 0) {
        ssize_t written = write(fd, bytes, static_cast<size_t>(count));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            ok = false;
            break;
        }
        bytes += written;
        count -= static_cast<int>(written);
    }
    sigaction(SIGPIPE, &previous, nullptr);
    return ok;
}

void DeviceClose(int fd) {
    if (fd >= 0) close(fd);
}

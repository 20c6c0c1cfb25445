// Printer routes and status mappings.
#include "machine/terminal/printer_status.h"

#include "machine/printer.h"
#include "machine/terminal/printer_port.h"

#include <climits>
#include <cstdlib>

namespace {

constexpr uint8_t BIOS_TIMEOUT = 0x01;
constexpr uint8_t BIOS_IO_ERROR = 0x08;
constexpr uint8_t BIOS_SELECTED = 0x10;
constexpr uint8_t BIOS_PAPER_OUT = 0x20;
constexpr uint8_t BIOS_NOT_BUSY = 0x80;

// The parallel port's status register (the lines as the port reads them).
constexpr int PORT_ACK = 0x40;    // acknowledge, active low
constexpr int PORT_ERROR = 0x08;  // error, active low
constexpr int ACTIVE_LOW = PORT_ACK | PORT_ERROR;  // the bits the BIOS turns round

// The USB printer class's port status byte.
constexpr int USB_PAPER_EMPTY = 0x20;
constexpr int USB_SELECTED = 0x10;
constexpr int USB_NOT_ERROR = 0x08;

/// True when text is prefix followed by one or more decimal digits and nothing else.
bool IsNumbered(const std::string& text, const std::string& prefix) {
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

}  // namespace

PrinterKind DeviceKindOf(const std::string& path) {
    // Linux names its ports lpN and usb/lpN; the BSDs lptN, and ulptN (unlptN without the
    // reset at open).
    for (const char* prefix : {"/dev/lp", "/dev/lpt"})
        if (IsNumbered(path, prefix)) return PRINTER_PARALLEL;
    for (const char* prefix : {"/dev/usb/lp", "/dev/ulpt", "/dev/unlpt"})
        if (IsNumbered(path, prefix)) return PRINTER_USB;
    return PRINTER_FILE;
}

PrinterRoute PrinterRouteOf(const char* setting) {
    if (setting == nullptr || *setting == 0) return PrinterRoute{PRINTER_SERVICE, ""};
    std::string path = setting;
    const std::string prefix = PRINTER_QUEUE_PREFIX;
    if (path.compare(0, prefix.size(), prefix) == 0) return PrinterRoute{PRINTER_SERVICE, path.substr(prefix.size())};
    char resolved[PATH_MAX];
    std::string kindPath = realpath(setting, resolved) != nullptr ? std::string(resolved) : path;
    return PrinterRoute{DeviceKindOf(kindPath), path};
}

uint8_t BiosStatusFromParallel(int portStatus, bool timedOut) {
    auto bios = static_cast<uint8_t>((portStatus ^ ACTIVE_LOW) & 0xF8);
    return timedOut ? static_cast<uint8_t>(bios | BIOS_TIMEOUT) : bios;
}

uint8_t BiosStatusFromPort(PrinterKind kind, int portStatus) {
    if (portStatus == PORT_NOT_REPORTED) return PRINTER_READY;
    bool noAnswer = portStatus < 0;
    int lines = noAnswer ? 0 : portStatus;
    return kind == PRINTER_USB ? BiosStatusFromUsb(lines, noAnswer) : BiosStatusFromParallel(lines, noAnswer);
}

uint8_t BiosStatusFromQueue(bool found, int state, bool accepting) {
    constexpr int IDLE = 3, PROCESSING = 4;  // IPP printer-state values
    if (!found) return PRINTER_UNREACHABLE;
    if (accepting && (state == IDLE || state == PROCESSING)) return BIOS_NOT_BUSY | BIOS_SELECTED;
    return BIOS_IO_ERROR;
}

uint8_t BiosStatusFromUsb(int portStatus, bool timedOut) {
    bool paperOut = (portStatus & USB_PAPER_EMPTY) != 0;
    bool selected = (portStatus & USB_SELECTED) != 0;
    bool error = (portStatus & USB_NOT_ERROR) == 0;
    uint8_t bios = 0;
    if (paperOut) bios |= BIOS_PAPER_OUT;
    if (selected) bios |= BIOS_SELECTED;
    if (error) bios |= BIOS_IO_ERROR;
    if (selected && !paperOut && !error) bios |= BIOS_NOT_BUSY;
    if (timedOut) bios |= BIOS_TIMEOUT;
    return bios;
}

bool JobCountsAsDone(int state) {
    return state == JOB_PENDING || state == JOB_HELD || state == JOB_PROCESSING || state == JOB_COMPLETED;
}

bool JobSettled(int state) { return state == JOB_CANCELED || state == JOB_ABORTED || state == JOB_COMPLETED; }

// Printer routes and status mappings.
#include "machine/terminal/printer_status.h"

#include <linux/lp.h>

#include <climits>
#include <cstdlib>

namespace {

constexpr uint8_t BIOS_TIMEOUT = 0x01;
constexpr uint8_t BIOS_IO_ERROR = 0x08;
constexpr uint8_t BIOS_SELECTED = 0x10;
constexpr uint8_t BIOS_PAPER_OUT = 0x20;
constexpr uint8_t BIOS_NOT_BUSY = 0x80;
constexpr int ACTIVE_LOW = LP_PACK | LP_PERRORP;  // the bits the BIOS turns round

/// True when text is prefix followed by one or more decimal digits and nothing else.
bool IsNumbered(const std::string& text, const std::string& prefix) {
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

}  // namespace

PrinterKind DeviceKindOf(const std::string& path) {
    if (IsNumbered(path, "/dev/lp")) return PRINTER_PARALLEL;
    if (IsNumbered(path, "/dev/usb/lp")) return PRINTER_USB;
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

uint8_t BiosStatusFromQueue(bool found, int state, bool accepting) {
    constexpr int IDLE = 3, PROCESSING = 4;  // IPP printer-state values
    if (!found) return PRINTER_UNREACHABLE;
    if (accepting && (state == IDLE || state == PROCESSING)) return BIOS_NOT_BUSY | BIOS_SELECTED;
    return BIOS_IO_ERROR;
}

uint8_t BiosStatusFromUsb(int portStatus, bool timedOut) {
    bool paperOut = (portStatus & LP_POUTPA) != 0;
    bool selected = (portStatus & LP_PSELECD) != 0;
    bool error = (portStatus & LP_PERRORP) == 0;
    uint8_t bios = 0;
    if (paperOut) bios |= BIOS_PAPER_OUT;
    if (selected) bios |= BIOS_SELECTED;
    if (error) bios |= BIOS_IO_ERROR;
    if (selected && !paperOut && !error) bios |= BIOS_NOT_BUSY;
    if (timedOut) bios |= BIOS_TIMEOUT;
    return bios;
}

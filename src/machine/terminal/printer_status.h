// Which printer TEXTSHELL_PRINTER names, and the printer's status in the PC BIOS layout built
// from what the system reports about it. Pure functions, so that tables of cases cover them.
#pragma once

#include <cstdint>
#include <string>

/// The status a printer that nothing answers for reports: time-out and I/O error.
constexpr uint8_t PRINTER_UNREACHABLE = 0x09;

/// What kind of printer the bytes go to.
enum PrinterKind {
    PRINTER_SERVICE,   // a queue of the system print service
    PRINTER_PARALLEL,  // a parallel-port device (/dev/lpN; /dev/lptN on the BSDs)
    PRINTER_USB,       // a USB printer device (/dev/usb/lpN; /dev/ulptN, /dev/unlptN on the BSDs)
    PRINTER_FILE,      // any other path: a file (created if missing), a FIFO or another device
};

/// Where the printer bytes go.
struct PrinterRoute {
    PrinterKind kind;    ///< the kind of printer
    std::string target;  ///< the path for a device or file; the queue's name for the print
                         ///< service, empty for its default queue
};

/// Prefix of a TEXTSHELL_PRINTER value that names a queue of the print service.
constexpr char PRINTER_QUEUE_PREFIX[] = "cups:";

/// The route for a value of TEXTSHELL_PRINTER (null when unset). Unset or empty means the
/// print service's default queue, "cups:NAME" its queue NAME ("cups:" alone the default).
/// Anything else is a path, classified by the file it resolves to (symbolic links followed),
/// or as written when it does not exist yet.
PrinterRoute PrinterRouteOf(const char* setting);

/// The kind of a resolved device path: /dev/lpN and /dev/lptN are parallel ports,
/// /dev/usb/lpN, /dev/ulptN and /dev/unlptN USB printers, anything else a file.
PrinterKind DeviceKindOf(const std::string& path);

/// The BIOS status byte for a parallel port: the port's status register with the active-low acknowledge (bit 6) and error (bit 3) bits inverted and the low
/// three bits clear; bit 0 (time-out) added when the port did not answer. A ready printer's
/// register 0xD8 gives 0x90.
uint8_t BiosStatusFromParallel(int portStatus, bool timedOut);

/// The BIOS status byte for a parallel or USB printer from what PortStatusRegister gave: the
/// register mapped as below, a time-out for PORT_NO_ANSWER, ready for PORT_NOT_REPORTED (a
/// port that opened where the system reports no status).
uint8_t BiosStatusFromPort(PrinterKind kind, int portStatus);

/// The BIOS status byte for a queue of the print service: 0x90 when it was found, accepts
/// jobs and is idle (IPP printer-state 3) or processing (4); PRINTER_UNREACHABLE when there is
/// no such queue (or no print service); otherwise, a stopped or rejecting queue, not selected
/// with an I/O error (0x08).
uint8_t BiosStatusFromQueue(bool found, int state, bool accepting);

/// A print service's job states (IPP job-state).
enum ServiceJobState {
    JOB_UNKNOWN = 0,  ///< the service did not say
    JOB_PENDING = 3,
    JOB_HELD = 4,
    JOB_PROCESSING = 5,
    JOB_STOPPED = 6,  ///< processing-stopped
    JOB_CANCELED = 7,
    JOB_ABORTED = 8,
    JOB_COMPLETED = 9,
};

/// True when a job in this state, once its documents are in, counts as printed or on its way:
/// pending, held, processing or completed.
bool JobCountsAsDone(int state);

/// True when a job in this state can print nothing more: cancelled, aborted or completed.
bool JobSettled(int state);

/// The BIOS status byte for a USB printer, whose port status holds only paper empty (bit 5),
/// selected (bit 4) and not-error (bit 3): those bits in their BIOS places, and not busy
/// (bit 7) when the printer is selected, has paper and reports no error; bit 0 (time-out) when
/// the printer did not answer.
uint8_t BiosStatusFromUsb(int portStatus, bool timedOut);

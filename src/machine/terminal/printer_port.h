// The status that a printer port's driver reports: the parallel port's status lines, or the
// USB printer class's port status byte. Where the system has a request for it, one file asks
// its drivers; elsewhere a portable file reports that nothing can be read.
#pragma once

/// PortStatusRegister's result when the port did not answer (no such device, not a printer
/// port).
constexpr int PORT_NO_ANSWER = -1;
/// PortStatusRegister's result on a system whose drivers have no status request: an open
/// port is then taken as ready.
constexpr int PORT_NOT_REPORTED = -2;

/// The port status register of the printer port device open at fd, PORT_NO_ANSWER, or
/// PORT_NOT_REPORTED.
int PortStatusRegister(int fd);

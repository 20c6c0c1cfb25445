// Printer port status on systems whose printer drivers give no status request (the BSDs'
// lpt and ulpt, macOS): a port that opens is taken as ready.
#include "machine/terminal/printer_port.h"

int PortStatusRegister(int) { return PORT_NOT_REPORTED; }

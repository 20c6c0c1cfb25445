// Printer port status through the Linux printer drivers (lp and usblp), which both answer
// LPGETSTATUS with their port's status byte.
#include <linux/lp.h>
#include <sys/ioctl.h>

#include "machine/terminal/printer_port.h"

int PortStatusRegister(int fd) {
    int status = 0;
    return ioctl(fd, LPGETSTATUS, &status) < 0 ? PORT_NO_ANSWER : status;
}

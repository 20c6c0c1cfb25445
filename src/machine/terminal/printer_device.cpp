// Printer files and devices: status through the port's driver, and plain non-blocking writes.
#include "machine/terminal/printer_device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/terminal/file_links.h"
#include "machine/printer.h"
#include "machine/terminal/printer_port.h"

namespace {

// Non-blocking throughout: an open neither waits for a FIFO's reader nor lets a port's driver
// check the printer on its own, and a write takes what the device takes at once.
constexpr int OPEN_FLAGS = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC;

/// True when a job could create the file at path (through a symbolic link that leads to no file
/// yet, where the link leads); the test leaves nothing behind.
bool CanCreate(const std::string& path) {
    std::string target;
    if (!FollowLinks(path, target)) return false;
    int fd = open(target.c_str(), OPEN_FLAGS | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return false;
    close(fd);
    unlink(target.c_str());
    return true;
}

}  // namespace

uint8_t DeviceCheck(PrinterKind kind, const std::string& path, int* fd) {
    *fd = -1;
    int opened = open(path.c_str(), OPEN_FLAGS);
    if (opened < 0) {
        if (kind != PRINTER_FILE) return BiosStatusFromPort(kind, PORT_NO_ANSWER);
        return errno == ENOENT && CanCreate(path) ? PRINTER_READY : PRINTER_UNREACHABLE;
    }
    uint8_t status = kind == PRINTER_FILE ? PRINTER_READY : BiosStatusFromPort(kind, PortStatusRegister(opened));
    if (status == PRINTER_READY)
        *fd = opened;
    else
        close(opened);
    return status;
}

int DeviceOpen(const std::string& path) { return open(path.c_str(), OPEN_FLAGS | O_CREAT, 0666); }

WriteSignals IgnoreWriteSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    WriteSignals saved{};
    sigaction(SIGPIPE, &ignore, &saved.pipe);
    sigaction(SIGXFSZ, &ignore, &saved.fileSize);
    return saved;
}

void RestoreWriteSignals(const WriteSignals& saved) {
    sigaction(SIGPIPE, &saved.pipe, nullptr);
    sigaction(SIGXFSZ, &saved.fileSize, nullptr);
}

int DeviceWrite(int fd, const uint8_t* bytes, int count) {
    if (count <= 0) return 0;
    // A reader that goes away raises SIGPIPE, a file-size limit SIGXFSZ; both would end the
    // process. Ignored for the write, they leave the write failing instead.
    WriteSignals saved = IgnoreWriteSignals();
    ssize_t written;
    do {
        written = write(fd, bytes, static_cast<size_t>(count));
    } while (written < 0 && errno == EINTR);
    int error = errno;
    RestoreWriteSignals(saved);
    if (written > 0) return static_cast<int>(written);
    // A write that takes nothing without an error cannot go on either.
    if (written < 0 && (error == EAGAIN || error == EWOULDBLOCK)) return 0;
    return -1;
}

bool DeviceJobHold(int fd, FileJob& job) {
    if (job.begun) return true;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        job.begun = true;  // a device or FIFO: nothing to hold, nothing to take back
        return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK || errno == EINTR) return false;
        // A file system without locks: the job goes on unheld, as before locks.
    }
    // The size now, with the file held: what other jobs appended before is theirs.
    if (fstat(fd, &st) != 0) return false;
    job = FileJob{true, true, st.st_size, 0, st.st_dev, st.st_ino};
    return true;
}

void DeviceJobWrote(FileJob& job, int count) {
    if (count > 0) job.appended += count;
}

void DeviceUndoJob(int fd, const std::string& path, const FileJob& job) {
    if (!job.held) return;
    struct stat opened {}, named {};
    if (fstat(fd, &opened) != 0 || stat(path.c_str(), &named) != 0) return;
    // Another file under the name now, or the file changed since by someone else (emptied, or
    // appended to by a writer that takes no lock): what is there is not this job's to cut.
    if (named.st_dev != job.device || named.st_ino != job.inode) return;
    if (opened.st_size != job.start + job.appended) return;
    (void)!ftruncate(fd, job.start);
}

bool DeviceClose(int fd) {
    if (fd < 0) return true;
    return close(fd) == 0 || errno == EINTR;
}

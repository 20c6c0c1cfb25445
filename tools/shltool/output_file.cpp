// Writing shltool's outputs: beside the old file and renamed over it where that can be done,
// in place where it cannot, directly to a device or FIFO.
#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "machine/terminal/file_links.h"

namespace {

/// The new file's name beside the output: short, whatever the output's name, so that it fits
/// wherever the output does.
constexpr char TEMP_PREFIX[] = ".shltool-";
constexpr int TEMP_NAME_TRIES = 100;

int SystemOpen(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }

/// The directory part of path with its '/', or "" for a name alone.
std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

/// Six letters and digits that differ between calls and processes.
std::string TempSuffix() {
    static unsigned counter = 0;
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t x = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
                 (static_cast<uint64_t>(getpid()) << 20) ^ ++counter;
    x *= 0x9E3779B97F4A7C15ull;
    const char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 6; ++i, x /= 36) suffix += digits[x % 36];
    return suffix;
}

/// Writes every byte, retrying interrupted writes: at the descriptor's offset, or, fromStart,
/// over the file from its first byte on.
bool WriteAll(const DiskCalls& disk, int fd, const std::string& bytes, bool fromStart) {
    size_t done = 0;
    while (done < bytes.size()) {
        const char* from = bytes.data() + done;
        const size_t left = bytes.size() - done;
        ssize_t n = fromStart ? disk.pwrite(fd, from, left, static_cast<off_t>(done)) : disk.write(fd, from, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

/// The whole of a plain file, when it can be read.
bool ReadAll(const std::string& path, std::string& bytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bytes.clear();
    char chunk[65536];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    close(fd);
    return n == 0;
}

struct Writing {
    const DiskCalls& disk;
    const std::string& path;  ///< as the user named it, for the messages
    const std::string& bytes;
    OutputResult result;

    void Fail(int error, const std::string& more = "") {
        result.written = false;
        result.error = "cannot write " + path + ": " + std::strerror(error) + more;
    }
};

/// A device or FIFO takes the bytes as they come; it is never replaced or removed.
void WriteDirectly(Writing& w, const std::string& target) {
    int fd = w.disk.open(target.c_str(), O_WRONLY | O_CLOEXEC, 0);
    if (fd < 0) return w.Fail(errno);
    bool ok = WriteAll(w.disk, fd, w.bytes, false);
    int error = errno;
    if (w.disk.close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (!ok) return w.Fail(error);
    w.result.written = true;
}

/// Over the old bytes of the file itself: every name of it sees the new bytes. When the write
/// fails, the old bytes are written back.
void WriteInPlace(Writing& w, const std::string& target) {
    std::string old;
    const bool kept = ReadAll(target, old);
    int fd = w.disk.open(target.c_str(), O_WRONLY | O_CLOEXEC, 0);
    if (fd < 0) return w.Fail(errno);
    bool ok = WriteAll(w.disk, fd, w.bytes, true) && w.disk.truncate(fd, static_cast<off_t>(w.bytes.size())) == 0 &&
              w.disk.sync(fd) == 0;
    int error = errno;
    if (!ok) {
        const bool restored = kept && WriteAll(w.disk, fd, old, true) &&
                              w.disk.truncate(fd, static_cast<off_t>(old.size())) == 0 && w.disk.sync(fd) == 0;
        w.disk.close(fd);
        return w.Fail(error, restored ? " (it holds its old bytes again)" : " (it may now be damaged)");
    }
    if (w.disk.close(fd) != 0) return w.Fail(errno);
    w.result.written = true;
}

/// Makes the new file beside the output; -1 with errno set when the directory takes none.
int MakeTemp(const DiskCalls& disk, const std::string& directory, std::string& temp) {
    for (int tries = 0; tries < TEMP_NAME_TRIES; ++tries) {
        temp = directory + TEMP_PREFIX + TempSuffix();
        int fd = disk.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

/// Syncs a directory, so that a rename in it is on the disk. A file system that cannot sync
/// a directory (EINVAL) keeps it as well as it can.
bool SyncDirectory(const DiskCalls& disk, const std::string& directory, int& error) {
    int fd = disk.open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) {
        error = errno;
        return false;
    }
    bool ok = disk.sync(fd) == 0 || errno == EINVAL;
    error = errno;
    disk.close(fd);
    return ok;
}

/// Written whole beside the output and renamed over it, with the outcome in w. Returns false
/// instead, having changed nothing, when the directory takes no new file (errno says why).
bool TryReplacing(Writing& w, const std::string& target, const struct stat* old) {
    const std::string directory = DirectoryOf(target);
    std::string temp;
    int fd = MakeTemp(w.disk, directory, temp);
    if (fd < 0) return false;
    // The new file gets the old one's permissions and owner, or those of a newly made file.
    mode_t mask = umask(0);
    umask(mask);
    bool ok = fchmod(fd, old != nullptr ? (old->st_mode & 07777) : (0666 & ~mask)) == 0;
    if (ok && old != nullptr) (void)!fchown(fd, old->st_uid, old->st_gid);
    ok = ok && WriteAll(w.disk, fd, w.bytes, false) && w.disk.sync(fd) == 0;
    int error = errno;
    if (w.disk.close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && w.disk.rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        w.disk.unlink(temp.c_str());  // the tool's own file, never the output
        w.Fail(error);
        return true;
    }
    // The rename is on the disk only once the directory is.
    if (!SyncDirectory(w.disk, directory, error)) {
        w.result.error = "cannot sync the directory of " + w.path + ", so its new bytes may not outlast a power cut: " +
                         std::strerror(error);
        return true;
    }
    w.result.written = true;
    return true;
}

}  // namespace

bool WriteEveryByte(const DiskCalls& disk, int fd, const std::string& bytes) { return WriteAll(disk, fd, bytes, false); }

const DiskCalls SYSTEM_DISK = {SystemOpen, ::write, ::pwrite, ::ftruncate, ::fsync, ::close, ::rename, ::unlink};

OutputResult WriteOutput(const DiskCalls& disk, const std::string& path, const std::string& bytes) {
    Writing w{disk, path, bytes, {}};
    std::string target;
    if (!FollowLinks(path, target)) {
        w.Fail(errno);
        return w.result;
    }
    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if (!exists && errno != ENOENT) {
        w.Fail(errno);
    } else if (exists && S_ISDIR(st.st_mode)) {
        w.Fail(EISDIR);
    } else if (exists && !S_ISREG(st.st_mode)) {
        WriteDirectly(w, target);
    } else if (exists && st.st_nlink > 1) {
        WriteInPlace(w, target);
    } else if (!TryReplacing(w, target, exists ? &st : nullptr)) {
        const int error = errno;
        if (exists && (error == EACCES || error == EPERM)) {
            WriteInPlace(w, target);
            if (w.result.written)
                w.result.note = path + " was written in place, as its directory takes no new file: a power cut "
                                       "while writing could have damaged it";
        } else {
            w.Fail(error);
        }
    }
    return w.result;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
    OutputResult result = WriteOutput(SYSTEM_DISK, path, bytes);
    if (!result.note.empty()) std::cerr << "shltool: note: " << result.note << "\n";
    error = result.error;
    return result.written;
}

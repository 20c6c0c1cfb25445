// The files of the terminal binding: the current directory on the disk. Only plain files open,
// so that a directory or a FIFO under a resource name can neither hang nor half-load.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "machine/host.h"

namespace {

/// Descriptors of the open files, indexed by handle; -1 marks a free handle.
std::vector<int> openFiles;

int Descriptor(int handle) {
    if (handle < 0 || handle >= static_cast<int>(openFiles.size())) return -1;
    return openFiles[handle];
}

}  // namespace

bool HostFileExists(const std::string& name) {
    struct stat st;
    return lstat(name.c_str(), &st) == 0;
}

std::vector<std::string> HostDirectoryNames() {
    std::vector<std::string> names;
    DIR* dir = opendir(".");
    if (dir == nullptr) return names;
    while (dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
    return names;
}

int HostFileOpen(const std::string& name) {
    int fd = open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    for (size_t i = 0; i < openFiles.size(); ++i) {
        if (openFiles[i] < 0) {
            openFiles[i] = fd;
            return static_cast<int>(i);
        }
    }
    openFiles.push_back(fd);
    return static_cast<int>(openFiles.size() - 1);
}

int32_t HostFileRead(int handle, void* buffer, uint32_t count, int* error) {
    int fd = Descriptor(handle);
    if (fd < 0) {
        *error = EBADF;
        return -1;
    }
    uint32_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < count) {
        ssize_t n = read(fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            *error = errno;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    return static_cast<int32_t>(done);
}

uint32_t HostFileLength(int handle) {
    int fd = Descriptor(handle);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0) return 0;
    return static_cast<uint32_t>(st.st_size);
}

void HostFileClose(int handle) {
    int fd = Descriptor(handle);
    if (fd < 0) return;
    close(fd);
    openFiles[handle] = -1;
}

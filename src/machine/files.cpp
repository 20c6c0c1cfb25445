// DOS file services on the host's files (or on files served from memory), with DOS's
// case-blind matching of names.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "machine/pc.h"
#include "machine/system.h"

int lastDosError = 0;

namespace {

const std::vector<PcMemoryFile>* memoryFiles = nullptr;
std::vector<std::string>* openLog = nullptr;

struct OpenFile {
    bool used = false;
    int fd = -1;                         ///< host descriptor, -1 for a memory file
    const PcMemoryFile* mem = nullptr;   ///< the memory file, when served from memory
    uint32_t pos = 0;                    ///< read position within a memory file
};
std::vector<OpenFile> openFiles;

bool ExistsExactly(const char* name) {
    if (memoryFiles != nullptr) {
        for (const auto& f : *memoryFiles)
            if (f.name == name) return true;
        return false;
    }
    struct stat st;
    return lstat(name, &st) == 0;
}

OpenFile* Lookup(int handle) {
    if (handle < 0 || handle >= static_cast<int>(openFiles.size()) || !openFiles[handle].used)
        return nullptr;
    return &openFiles[handle];
}

}  // namespace

void PcUseMemoryFiles(const std::vector<PcMemoryFile>* files) { memoryFiles = files; }
void PcLogOpens(std::vector<std::string>* log) { openLog = log; }

std::string PcResolveName(const char* name) {
    if (name == nullptr || *name == '\0') return {};
    if (std::strchr(name, '/') != nullptr || ExistsExactly(name)) return name;
    std::string found;
    int matches = 0;
    if (memoryFiles != nullptr) {
        for (const auto& f : *memoryFiles)
            if (strcasecmp(f.name.c_str(), name) == 0 && matches++ == 0) found = f.name;
    } else {
        DIR* dir = opendir(".");
        if (dir == nullptr) return {};
        while (dirent* entry = readdir(dir)) {
            if (strcasecmp(entry->d_name, name) == 0 && matches++ == 0) found = entry->d_name;
        }
        closedir(dir);
    }
    // Two entries that differ only in case: DOS could never have held both, so neither is it.
    return matches == 1 ? found : std::string();
}

int FileOpenRead(const char* path) {
    if (openLog != nullptr && path != nullptr) openLog->emplace_back(path);
    std::string resolved = PcResolveName(path);
    if (resolved.empty()) return -1;
    OpenFile file;
    file.used = true;
    if (memoryFiles != nullptr) {
        for (const auto& f : *memoryFiles)
            if (f.name == resolved) file.mem = &f;
        if (file.mem == nullptr) return -1;
    } else {
        // Only plain files: a directory or a FIFO under a resource name must not hang or
        // half-load.
        file.fd = open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (file.fd < 0) return -1;
        struct stat st;
        if (fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(file.fd);
            return -1;
        }
    }
    for (size_t i = 0; i < openFiles.size(); ++i) {
        if (!openFiles[i].used) {
            openFiles[i] = file;
            return static_cast<int>(i);
        }
    }
    openFiles.push_back(file);
    return static_cast<int>(openFiles.size() - 1);
}

int32_t FileRead(int handle, void* buffer, uint32_t count) {
    OpenFile* file = Lookup(handle);
    if (file == nullptr) {
        lastDosError = 6;  // invalid handle
        return -1;
    }
    if (count > 65535) count = 65535;
    if (file->mem != nullptr) {
        uint32_t size = static_cast<uint32_t>(file->mem->bytes.size());
        uint32_t n = file->pos >= size ? 0 : std::min(count, size - file->pos);
        if (n > 0) std::memcpy(buffer, file->mem->bytes.data() + file->pos, n);
        file->pos += n;
        return static_cast<int32_t>(n);
    }
    uint32_t done = 0;
    auto* out = static_cast<uint8_t*>(buffer);
    while (done < count) {
        ssize_t n = read(file->fd, out + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            lastDosError = errno;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<uint32_t>(n);
    }
    return static_cast<int32_t>(done);
}

uint32_t FileLength(int handle) {
    OpenFile* file = Lookup(handle);
    if (file == nullptr) return 0;
    if (file->mem != nullptr) return static_cast<uint32_t>(file->mem->bytes.size());
    struct stat st;
    if (fstat(file->fd, &st) != 0) return 0;
    return static_cast<uint32_t>(st.st_size);
}

void FileClose(int handle) {
    OpenFile* file = Lookup(handle);
    if (file == nullptr) return;
    if (file->fd >= 0) close(file->fd);
    *file = OpenFile{};
}

void PcCloseAllFiles() {
    for (size_t i = 0; i < openFiles.size(); ++i) FileClose(static_cast<int>(i));
    openFiles.clear();
}

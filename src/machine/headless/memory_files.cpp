// The files of the headless binding: a current directory held in memory, filled by the test or
// tool that drives the PC.
#include "machine/headless/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

#include "machine/headless.h"
#include "machine/host.h"

namespace {

using Bytes = std::shared_ptr<const std::string>;

struct OpenFile {
    Bytes bytes;       ///< the file's contents as they were when it was opened; null when free
    uint32_t pos = 0;  ///< read position
};

struct Directory {
    std::map<std::string, Bytes> files;
    std::vector<OpenFile> open;        ///< indexed by handle
    std::vector<std::string> lookups;  ///< every name asked for, in order
};

Directory& D() {
    static Directory d;
    return d;
}

OpenFile* Lookup(int handle) {
    if (handle < 0 || handle >= static_cast<int>(D().open.size()) || !D().open[handle].bytes) return nullptr;
    return &D().open[handle];
}

}  // namespace

void HeadlessPutFile(const std::string& name, const std::string& bytes) {
    D().files[name] = std::make_shared<const std::string>(bytes);
}

void HeadlessRemoveFile(const std::string& name) { D().files.erase(name); }

void HeadlessClearFiles() { D() = Directory{}; }

void MemoryFilesReset() {
    D().open.clear();
    D().lookups.clear();
}

const std::vector<std::string>& HeadlessFileLookups() { return D().lookups; }

bool HostFileExists(const std::string& name) {
    D().lookups.push_back(name);
    return D().files.count(name) != 0;
}

std::vector<std::string> HostDirectoryNames() {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : D().files)
        if (name.find('/') == std::string::npos) names.push_back(name);
    return names;
}

int HostFileOpen(const std::string& name) {
    auto found = D().files.find(name);
    if (found == D().files.end()) return -1;
    auto& open = D().open;
    for (size_t i = 0; i < open.size(); ++i) {
        if (!open[i].bytes) {
            open[i] = OpenFile{found->second, 0};
            return static_cast<int>(i);
        }
    }
    open.push_back(OpenFile{found->second, 0});
    return static_cast<int>(open.size() - 1);
}

int32_t HostFileRead(int handle, void* buffer, uint32_t count, int* error) {
    OpenFile* file = Lookup(handle);
    if (file == nullptr) {
        *error = EBADF;
        return -1;
    }
    uint32_t size = static_cast<uint32_t>(file->bytes->size());
    uint32_t n = file->pos >= size ? 0 : std::min(count, size - file->pos);
    if (n > 0) std::memcpy(buffer, file->bytes->data() + file->pos, n);
    file->pos += n;
    return static_cast<int32_t>(n);
}

uint32_t HostFileLength(int handle) {
    OpenFile* file = Lookup(handle);
    return file == nullptr ? 0 : static_cast<uint32_t>(file->bytes->size());
}

void HostFileClose(int handle) {
    if (OpenFile* file = Lookup(handle)) *file = OpenFile{};
}

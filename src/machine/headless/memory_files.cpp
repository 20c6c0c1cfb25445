// A current directory held in memory.
#include "machine/headless/memory_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>

namespace {

using Bytes = std::shared_ptr<const std::string>;

// The contents are shared, so replacing or removing a file leaves every handle opened earlier
// reading the old bytes.
struct OpenFile {
    Bytes bytes;       ///< the file's contents as they were when it was opened; null when free
    uint32_t pos = 0;  ///< read position
};

struct Directory {
    std::map<std::string, Bytes> files;
    std::vector<OpenFile> open;  ///< indexed by handle
};

Directory& D() {
    static Directory d;
    return d;
}

// Null for a negative or out-of-range handle and for a slot that was closed.
OpenFile* Lookup(int handle) {
    if (handle < 0 || handle >= static_cast<int>(D().open.size()) || !D().open[handle].bytes) return nullptr;
    return &D().open[handle];
}

}  // namespace

void MemoryFilePut(const std::string& name, const std::string& bytes) {
    D().files[name] = std::make_shared<const std::string>(bytes);
}

void MemoryFileRemove(const std::string& name) { D().files.erase(name); }

// Assigning a fresh Directory drops both the files and every handle.
void MemoryFilesClear() { D() = Directory{}; }

void MemoryFilesCloseAll() { D().open.clear(); }

bool MemoryFileExists(const std::string& name) { return D().files.count(name) != 0; }

// The map keeps the names sorted by byte value, so the list comes in that order.
std::vector<std::string> MemoryFileNames() {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : D().files)
        if (name.find('/') == std::string::npos) names.push_back(name);
    return names;
}

int MemoryFileOpen(const std::string& name) {
    auto found = D().files.find(name);
    if (found == D().files.end()) return -1;
    auto& open = D().open;
    // The lowest free slot is reused, so a closed handle's number can come back from a later open.
    for (size_t i = 0; i < open.size(); ++i) {
        if (!open[i].bytes) {
            open[i] = OpenFile{found->second, 0};
            return static_cast<int>(i);
        }
    }
    open.push_back(OpenFile{found->second, 0});
    return static_cast<int>(open.size() - 1);
}

int32_t MemoryFileRead(int handle, void* buffer, uint32_t count, int* error) {
    OpenFile* file = Lookup(handle);
    if (file == nullptr) {
        *error = EBADF;
        return -1;
    }
    uint32_t size = static_cast<uint32_t>(file->bytes->size());
    // A position at or past the end reads 0 bytes. With size 10, position 8 and count 5, n is 2.
    uint32_t n = file->pos >= size ? 0 : std::min(count, size - file->pos);
    if (n > 0) std::memcpy(buffer, file->bytes->data() + file->pos, n);
    file->pos += n;
    return static_cast<int32_t>(n);
}

uint32_t MemoryFileLength(int handle) {
    OpenFile* file = Lookup(handle);
    return file == nullptr ? 0 : static_cast<uint32_t>(file->bytes->size());
}

void MemoryFileClose(int handle) {
    // Closing empties the slot; an unknown or already closed handle is ignored.
    if (OpenFile* file = Lookup(handle)) *file = OpenFile{};
}

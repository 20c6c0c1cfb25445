// The files of the web binding: the resource set in memory, put there by the page before the
// start (a folder or .zip dropped on it), or fetched from the set's folder on the web server as
// the program asks for each name. A web server has no directory listing and its names are
// case-sensitive: a name is fetched as asked, then in lower case, and the program's own
// case-blind matching finds it under the name it was found by. The page's set (sets.js) alone
// decides which names may be asked of the server and remembers those it does not have, for
// every run of the page.
#include <string>
#include <vector>

#include "machine/headless/memory_files.h"
#include "machine/host.h"
#include "machine/web/web_page.h"

namespace {

/// Brings the file into memory when the set comes from the server and it is there.
void Fetch(const std::string& name) {
    if (MemoryFileExists(name) || !PageFetchesFiles()) return;
    std::string bytes, found;
    if (!PageFetchFile(name, bytes, found) || MemoryFileExists(found)) return;
    MemoryFilePut(found, bytes);
}

}  // namespace

bool HostFileExists(const std::string& name) {
    Fetch(name);
    return MemoryFileExists(name);
}

std::vector<std::string> HostDirectoryNames() { return MemoryFileNames(); }

int HostFileOpen(const std::string& name) {
    Fetch(name);
    return MemoryFileOpen(name);
}

int32_t HostFileRead(int handle, void* buffer, uint32_t count, int* error) {
    return MemoryFileRead(handle, buffer, count, error);
}

uint32_t HostFileLength(int handle) { return MemoryFileLength(handle); }

void HostFileClose(int handle) { MemoryFileClose(handle); }

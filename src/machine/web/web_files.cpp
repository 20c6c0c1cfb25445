// The files of the web binding: the resource set in memory, put there by the page before the
// start (a folder or .zip dropped on it), or fetched from the set's folder on the web server as
// the program asks for each name. A web server has no directory listing and its names are
// case-sensitive: a name is fetched as asked, then in lower case, and the program's own
// case-blind matching finds it under the name it was found by.
#include <set>
#include <string>
#include <vector>

#include "machine/headless/memory_files.h"
#include "machine/host.h"
#include "machine/web/web_page.h"

namespace {

/// Names asked for that the server does not have, so that each is fetched once.
std::set<std::string> missing;

/// Only a plain name is asked of the server: no folder, nothing a URL would read otherwise.
bool FetchableName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\') return false;
    return true;
}

/// Brings the file into memory when the set comes from the server and it is there.
void Fetch(const std::string& name) {
    if (MemoryFileExists(name) || missing.count(name) != 0 || !FetchableName(name) || !PageFetchesFiles()) return;
    std::string bytes, found;
    if (!PageFetchFile(name, bytes, found)) {
        missing.insert(name);
        return;
    }
    MemoryFilePut(found, bytes);
    if (found != name) missing.insert(name);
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

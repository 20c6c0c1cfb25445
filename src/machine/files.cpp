// DOS file services on the files the host binding serves, with DOS's case-blind matching of
// names.
#include <cstring>

#include "machine/dos_names.h"
#include "machine/host.h"
#include "machine/pc.h"
#include "machine/reset.h"
#include "machine/system.h"

// The host's error code from the last FileRead that failed. Successful reads leave it as it was,
// and PcResetFiles sets it back to 0.
int lastFileErrno = 0;

std::string PcResolveName(const char* name) {
    if (name == nullptr || *name == '\0') return {};
    // A name holding '/', or one that exists exactly, is used as given. Otherwise the case-blind
    // pick is used, which is empty when none or several entries match.
    if (std::strchr(name, '/') != nullptr || HostFileExists(name)) return name;
    return PickDosName(name, HostDirectoryNames());
}

int FileOpenRead(const char* path) {
    std::string resolved = PcResolveName(path);
    if (resolved.empty()) return -1;
    return HostFileOpen(resolved);
}

int32_t FileRead(int handle, void* buffer, uint32_t count) {
    // Each read is capped at SEGMENT_LIMIT bytes; a caller wanting more must read again.
    if (count > SEGMENT_LIMIT) count = SEGMENT_LIMIT;
    int error = 0;
    int32_t got = HostFileRead(handle, buffer, count, &error);
    if (got < 0) lastFileErrno = error;
    return got;
}

void PcResetFiles() { lastFileErrno = 0; }

uint32_t FileLength(int handle) { return HostFileLength(handle); }

void FileClose(int handle) { HostFileClose(handle); }

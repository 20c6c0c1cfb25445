/*
 * Whole-file and exact reads: LoadWholeFile opens by name, sizes the block from the file's length,
 * allocating one when needed, and fills it with one CA_FarRead, which succeeds only when it reads
 * the full length.
 */
#include "resource/file_read.h"

#include "machine/system.h"

uint32_t FileSizeByName(const char* name) {
    int file = FileOpenRead(name);
    if (file < 0) return 0;
    uint32_t length = FileLength(file);
    FileClose(file);
    return length;
}

int LoadWholeFile(const char* name, uint8_t** slot, uint32_t* lengthRead) {
    int file = FileOpenRead(name);
    if (file < 0) return 0;
    uint32_t length = FileLength(file);
    if (lengthRead != nullptr) *lengthRead = length;
    if (*slot == nullptr) {
        *slot = FarAlloc(length);
        if (*slot == nullptr) {
            FileClose(file);
            // ShellError ends the program, so the handle is closed before it.
            ShellError("Can't get memory!");
        }
    }
    int ok = CA_FarRead(file, *slot, length);
    FileClose(file);
    return ok;
}

int CA_FarRead(int handle, uint8_t* destination, uint32_t length) {
    if (length > SEGMENT_LIMIT) ShellError("CA_FarRead doesn't support 64K reads yet!");
    int32_t got = FileRead(handle, destination, length);
    if (got < 0) return 0;  // FileRead keeps the error code in lastFileErrno
    // A short read, such as 100 of 200 bytes, returns 0.
    return static_cast<uint32_t>(got) == length ? 1 : 0;
}

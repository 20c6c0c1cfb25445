/*
 * Chooses how to load a file from its first four bytes: containers decode through BLoadCompressed
 * on the still-open handle, and anything else is read whole by name.
 */
#include "resource/bload.h"

#include "machine/system.h"
#include "resource/compressed.h"
#include "resource/file_read.h"

uint32_t BLoad(const char* name, uint8_t** slot) {
    int file = FileOpenRead(name);
    if (file < 0) return 0;
    uint8_t magic[CONTAINER_MAGIC_SIZE];
    int32_t got = FileRead(file, magic, CONTAINER_MAGIC_SIZE);
    // A failed read counts as no bytes, so the file is taken as raw.
    ContainerKind kind = ContainerOf(magic, got > 0 ? static_cast<size_t>(got) : 0);
    uint32_t result;
    if (kind != CONTAINER_RAW) {
        result = BLoadCompressed(file, kind, name, slot);
    } else {
        uint32_t size = FileSizeByName(name);
        result = LoadWholeFile(name, slot) ? size : 0;
    }
    FileClose(file);
    return result;
}

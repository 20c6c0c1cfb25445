#include "resource/bload.h"

#include <cstring>

#include "machine/system.h"
#include "resource/compressed.h"
#include "resource/file_read.h"

uint32_t BLoad(const char* name, uint8_t** slot) {
    int file = FileOpenRead(name);
    if (file < 0) return 0;
    char magic[4];
    int32_t got = FileRead(file, magic, 4);
    uint32_t result;
    if (got == 4 && std::memcmp(magic, "COMP", 4) == 0) {
        result = BLoadCompressed(file, CONTAINER_COMP, name, slot);
    } else if (got == 4 && std::memcmp(magic, "CMP1", 4) == 0) {
        result = BLoadCompressed(file, CONTAINER_CMP1, name, slot);
    } else {
        uint32_t size = FileSizeByName(name);
        result = LoadWholeFile(name, slot) ? size : 0;
    }
    FileClose(file);
    return result;
}

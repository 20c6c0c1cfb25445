#include "resource/compressed.h"

#include "machine/system.h"
#include "resource/file_read.h"
#include "resource/lzh.h"

namespace {

// Reads the header fields that follow the magic; whatever the file lacks reads as 0.
ResourceHeader ReadHeader(int file, ContainerKind kind) {
    uint8_t fields[CMP1_DATA_OFFSET - CONTAINER_MAGIC_SIZE] = {};
    uint32_t want = (kind == CONTAINER_COMP ? COMP_DATA_OFFSET : CMP1_DATA_OFFSET) - CONTAINER_MAGIC_SIZE;
    int32_t got = FileRead(file, fields, want);
    return ParseHeader(kind, fields, got > 0 ? static_cast<size_t>(got) : 0);
}

}  // namespace

uint32_t BLoadCompressed(int file, ContainerKind kind, const char* name, uint8_t** slot) {
    uint32_t size = FileSizeByName(name);  // the whole container, header included
    ResourceHeader header = ReadHeader(file, kind);
    uint32_t dataOffset = kind == CONTAINER_COMP ? COMP_DATA_OFFSET : CMP1_DATA_OFFSET;

    // An output block beyond 64 KB could not stay within its segment; refuse it before
    // anything is allocated rather than let the data wrap around inside it.
    if (header.expandedSize > SEGMENT_LIMIT)
        ShellError("BLoad() - %s expands to more than 64K!", name);

    *slot = FarAlloc(header.expandedSize);
    if (*slot == nullptr) return 0;
    uint32_t result = header.expandedSize;

    uint32_t free = FarCoreLeft();
    PtrSlot sink;
    sink.far = *slot;
    if (free >= 2u * size || header.method == 0) {
        uint8_t* copy = nullptr;
        uint32_t copyLength = 0;
        if (!LoadWholeFile(name, &copy, &copyLength)) {
            FarFree(copy);
            return 0;
        }
        if (header.method != METHOD_LZH) ShellError("BLoad() - Unrecognized/Supported compression");
        // The header's packedSize is not trusted to lie within the copy: past the copy's end
        // the decoder gets zero bits, as it does past packedSize.
        uint32_t start = copyLength > dataOffset ? dataOffset : copyLength;
        uint32_t available = copyLength - start;
        PtrSlot source;
        source.far = copy + start;
        LzhExpand(&source, &sink, header.expandedSize,
                  header.packedSize < available ? header.packedSize : available, PTR_IN_FAR | PTR_OUT_FAR);
        FarFree(copy);
    } else {
        if (header.method != METHOD_LZH) ShellError("BLoad() - Unrecognized/Supported compression");
        // Decoding straight from the file is not served: the first byte it asks for ends the
        // process with the reject. So a far heap too short to hold a copy of the file as well
        // as the output ends the load with that message, and resource sets do not rely on it.
        PtrSlot source;
        source.handle = file;
        LzhExpand(&source, &sink, header.expandedSize, header.packedSize, PTR_IN_HANDLE | PTR_OUT_FAR);
    }
    return result;
}

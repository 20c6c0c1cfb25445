// Telling a native program from a DOS or Windows one by its first bytes.
#include "machine/program_kind.h"

#include <cerrno>
#include <cstddef>

namespace {

constexpr uint32_t MZ_NEW_HEADER_FIELD = 0x3C;  // little-endian 32-bit offset of the newer header

bool StartsWith(const std::vector<uint8_t>& bytes, const char* prefix, std::size_t length) {
    if (bytes.size() < length) return false;
    for (std::size_t i = 0; i < length; ++i)
        if (bytes[i] != static_cast<uint8_t>(prefix[i])) return false;
    return true;
}

bool IsMz(const std::vector<uint8_t>& head) { return StartsWith(head, "MZ", 2); }

}  // namespace

uint32_t MzNewHeaderOffset(const std::vector<uint8_t>& head) {
    if (!IsMz(head) || head.size() < MZ_NEW_HEADER_FIELD + 4) return 0;
    uint32_t offset = 0;
    for (uint32_t i = 4; i-- > 0;) offset = offset << 8 | head[MZ_NEW_HEADER_FIELD + i];
    return offset;
}

ProgramKind ClassifyProgram(const ProgramFile& file, int execError) {
    const std::vector<uint8_t>& head = file.head;
    if (StartsWith(head, "\x7f" "ELF", 4) || StartsWith(head, "#!", 2)) return PROGRAM_NATIVE;
    if (IsMz(head)) {
        // The Windows loader's test: the pointer at 0x3C leads to a "PE\0\0" or "NE" header.
        // Any other "MZ" file is for DOS, DOS-extender programs ("LE", "LX") included.
        if (MzNewHeaderOffset(head) != 0 &&
            (StartsWith(file.newHeader, "PE\0\0", 4) || StartsWith(file.newHeader, "NE", 2)))
            return PROGRAM_WINDOWS;
        return PROGRAM_DOS;
    }
    // DOS loads a file that starts "ZM" as an .EXE too.
    if (StartsWith(head, "ZM", 2)) return PROGRAM_DOS;
    if (execError == 0) return PROGRAM_TRY_NATIVE;
    if ((execError == ENOEXEC || execError == EACCES) && file.size >= 1 && file.size <= COM_IMAGE_LIMIT)
        return PROGRAM_DOS;
    return PROGRAM_NOT_RUNNABLE;
}

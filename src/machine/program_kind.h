// What kind of program a file is: started by the system, through the DOS emulator, or not at
// all. Decided from the file's first bytes, its size and what the system said when it was
// asked to run it.
#pragma once

#include <cstdint>
#include <vector>

enum ProgramKind {
    PROGRAM_NATIVE,      ///< an ELF file or a "#!" script: the system starts it
    PROGRAM_DOS,         ///< a DOS .EXE ("MZ") or .COM image: started through the DOS emulator
    PROGRAM_WINDOWS,     ///< an "MZ" file whose header points to a "PE" or "NE" header
    PROGRAM_TRY_NATIVE,  ///< nothing in its bytes says: what the system says when run decides
    PROGRAM_NOT_RUNNABLE,
};

/// The bytes of a program file that decide its kind.
struct ProgramFile {
    std::vector<uint8_t> head;       ///< its first bytes, PROGRAM_HEAD_BYTES or all when shorter
    std::vector<uint8_t> newHeader;  ///< the bytes at MzNewHeaderOffset(head), up to 4
    uint64_t size = 0;               ///< its size in bytes
};

/// The first bytes that the kind is read from: an "MZ" header holds its pointer to a newer
/// header at offset 0x3C.
constexpr uint32_t PROGRAM_HEAD_BYTES = 64;

/// The largest .COM image: a 64 KB segment less the 256-byte PSP in front of it.
constexpr uint64_t COM_IMAGE_LIMIT = 65280;

/// The offset of the newer header that an "MZ" header points to; 0 when head is not an "MZ"
/// header long enough to hold the pointer.
uint32_t MzNewHeaderOffset(const std::vector<uint8_t>& head);

/// The kind of the program. execError is 0 before the system was asked to run it, else the
/// errno of that failed attempt; only PROGRAM_TRY_NATIVE depends on it (a file the system does
/// not know how to run, or may not run for lack of execute permission, is a .COM image when
/// its size fits one: DOS runs such an image whatever its name).
ProgramKind ClassifyProgram(const ProgramFile& file, int execError);

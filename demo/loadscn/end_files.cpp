#include "loadscn/end_files.h"

#include "machine/system.h"

namespace {

std::string Message(const char* name, const char* what) {
    return std::string("LOADSCN: ") + name + " " + what + "\n";
}

/// Reads up to count bytes from the start of the named file. Returns the number read, -1 when
/// the file cannot be opened or read; length receives the file's length.
int32_t ReadStart(const char* name, uint8_t* buffer, uint32_t count, uint32_t& length) {
    int handle = FileOpenRead(name);
    if (handle < 0) return -1;
    length = FileLength(handle);
    int32_t got = FileRead(handle, buffer, count < length ? count : length);
    FileClose(handle);
    return got;
}

}  // namespace

std::string ReadEndScreen(const char* name, uint8_t image[SCREEN_BYTES]) {
    uint8_t file[END_SCREEN_FILE_SIZE];
    uint32_t length = 0;
    int32_t got = ReadStart(name, file, END_SCREEN_FILE_SIZE, length);
    if (got < 0) return Message(name, "can't be read.");
    if (length < END_SCREEN_FILE_SIZE || static_cast<uint32_t>(got) < END_SCREEN_FILE_SIZE)
        return Message(name, ("is too short for a screen: " + std::to_string(length) + " bytes, " +
                              std::to_string(END_SCREEN_FILE_SIZE) + " needed.")
                                 .c_str());
    for (int i = 0; i < SCREEN_BYTES; ++i)
        image[i] = file[END_SCREEN_HEADER + i];
    return "";
}

std::string ReadFarewell(const char* name, std::string& line) {
    // One byte more than a full line: enough to see whether the line ends in time.
    uint8_t start[FAREWELL_MAX + 1];
    uint32_t length = 0;
    int32_t got = ReadStart(name, start, sizeof start, length);
    if (got < 0) return Message(name, "can't be read.");
    if (got == 0) return Message(name, "is empty.");
    int end = 0;
    while (end < got && start[end] != '\r' && start[end] != '\n')
        ++end;
    if (end > FAREWELL_MAX) return Message(name, "has a line longer than 80 characters.");
    line.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(end));
    return "";
}

// Standard output, program execution and process end.
#include <cstdarg>
#include <cstring>

#include "machine/format.h"
#include "machine/host.h"
#include "machine/launch_plan.h"
#include "machine/pc.h"
#include "machine/program_kind.h"
#include "machine/system.h"

void StdPrint(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatText(format, args);
    va_end(args);
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    HostStdOut(out.data(), static_cast<int>(out.size()));
}

namespace {

/// Reads what decides a program file's kind; false when the shell cannot open it (missing, or
/// not a plain file).
bool ReadProgramFile(const std::string& name, ProgramFile& file) {
    int handle = name.empty() ? -1 : FileOpenRead(name.c_str());
    if (handle < 0) return false;
    file.size = FileLength(handle);
    file.head.resize(PROGRAM_HEAD_BYTES);
    int32_t got = FileRead(handle, file.head.data(), PROGRAM_HEAD_BYTES);
    file.head.resize(got > 0 ? static_cast<size_t>(got) : 0);
    const uint64_t at = MzNewHeaderOffset(file.head);
    if (at != 0) {
        // The files have no seek: read on, a chunk at a time, to the newer header.
        std::vector<uint8_t> chunk = file.head;
        uint64_t chunkStart = 0;
        while (!chunk.empty()) {
            for (size_t i = 0; i < chunk.size(); ++i)
                if (chunkStart + i >= at && chunkStart + i < at + 4) file.newHeader.push_back(chunk[i]);
            chunkStart += chunk.size();
            if (chunkStart >= at + 4) break;
            chunk.resize(65535);
            int32_t n = FileRead(handle, chunk.data(), static_cast<uint32_t>(chunk.size()));
            chunk.resize(n > 0 ? static_cast<size_t>(n) : 0);
        }
    }
    FileClose(handle);
    return true;
}

}  // namespace

int ExecProgram(const char* path, const char* const argv[], LaunchFailure* failure) {
    LaunchFailure ignored;
    LaunchFailure& why = failure != nullptr ? *failure : ignored;
    why = LaunchFailure{};
    // The program is a file of the current directory: a name with a directory part (which a
    // resource file could otherwise use to reach anywhere) is not one.
    if (path == nullptr || std::strchr(path, '/') != nullptr) return -1;
    std::string resolved = PcResolveName(path);
    ProgramFile file;
    if (!ReadProgramFile(resolved, file)) return -1;  // missing, or not a plain file
    std::vector<std::string> args;
    if (argv != nullptr && argv[0] != nullptr)
        for (int i = 1; argv[i] != nullptr; ++i) args.emplace_back(argv[i]);
    why = HostLaunch(PlanLaunch(resolved, file, args));
    return -1;
}

int ExecProgram(const char* path, const char* const argv[]) { return ExecProgram(path, argv, nullptr); }

[[noreturn]] void Terminate(int code) { HostTerminate(code); }

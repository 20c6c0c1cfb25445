// Standard output, program execution and process end.
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "machine/dos_launch.h"
#include "machine/format.h"
#include "machine/host.h"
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

std::vector<std::string> PcCommandLineArgs(const char* const argv[]) {
    std::vector<std::string> args;
    if (argv == nullptr || argv[0] == nullptr) return args;
    size_t length = 0;
    for (int i = 1; argv[i] != nullptr && argv[i][0] != '\0'; ++i) {
        size_t cost = 1 + std::strlen(argv[i]);
        if (length + cost > 126) break;
        length += cost;
        args.emplace_back(argv[i]);
    }
    return args;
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

const char* Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

/// The search path, or the system's default one when PATH is unset.
std::string SearchPath() {
    if (const char* path = std::getenv("PATH")) return path;
    size_t length = confstr(_CS_PATH, nullptr, 0);
    std::string path(length, '\0');
    if (length > 0) confstr(_CS_PATH, path.data(), length);
    path.resize(std::strlen(path.c_str()));
    return path;
}

/// Starts the DOS program name (a file of the current directory) through the emulator with
/// the command-line arguments args; returns only on failure, with why. childArgv is the
/// program's argument vector, for a host that starts it itself.
void ExecDosProgram(const std::string& name, const std::vector<std::string>& args,
                    const std::vector<std::string>& childArgv, ExecFailure& failure) {
    if (!IsDosCommandName(name)) return;  // no DOS command could name it
    // Refused whatever the machine has: DOS would open the device and hang or do nothing, after
    // the shell is gone and can no longer say why.
    if (IsDosDeviceName(name)) {
        failure.outcome = EXEC_DEVICE_NAME;
        return;
    }
    const bool byHost = HostStartsPrograms();
    std::string emulator;
    if (!byHost) {
        emulator = FindDosEmulator(Environment("TEXTSHELL_DOS"), SearchPath());
        if (emulator.empty()) {
            failure.outcome = EXEC_NO_EMULATOR;
            return;
        }
        // Decided here: once the emulator has replaced the process, nothing is left to say why
        // its window could not open.
        if (!DosDisplayAvailable(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                 std::getenv("SDL_VIDEODRIVER"))) {
            failure.outcome = EXEC_NO_DISPLAY;
            return;
        }
    }
    int unpassable = DosUnpassableArgument(args);
    if (unpassable >= 0) {
        failure.outcome = EXEC_ARGUMENT;
        failure.argument = args[static_cast<size_t>(unpassable)];
        return;
    }
    if (byHost) {
        HostExecDos(name, childArgv, DosCommandLine(name, args));
        failure.outcome = EXEC_NO_PAGE_EMULATOR;
        return;
    }
    HostExecEmulator(emulator, DosEmulatorArgv(emulator, name, args));
    failure.outcome = EXEC_NO_EMULATOR;  // found, yet the system would not start it
}

}  // namespace

int ExecProgram(const char* path, const char* const argv[], ExecFailure* failure) {
    ExecFailure ignored;
    ExecFailure& why = failure != nullptr ? *failure : ignored;
    why = ExecFailure{};
    // The program is a file of the current directory: a name with a directory part (which a
    // resource file could otherwise use to reach anywhere) is not one.
    if (path == nullptr || std::strchr(path, '/') != nullptr) return -1;
    std::string resolved = PcResolveName(path);
    ProgramFile file;
    if (!ReadProgramFile(resolved, file)) return -1;  // missing, or not a plain file
    std::vector<std::string> args = PcCommandLineArgs(argv);
    std::vector<std::string> childArgv{resolved};
    childArgv.insert(childArgv.end(), args.begin(), args.end());
    ProgramKind kind = ClassifyProgram(file, 0);
    if (HostStartsPrograms()) {
        // A program built for the host, by the name, whatever the file itself is; else only a
        // DOS program can start there (a file of no known format is a .COM image, as the
        // system's refusal makes it on a terminal).
        HostExec(resolved, childArgv);
        if (kind == PROGRAM_TRY_NATIVE) kind = ClassifyProgram(file, ENOEXEC);
        if (kind == PROGRAM_WINDOWS) why.outcome = EXEC_WINDOWS;
        else if (kind == PROGRAM_DOS) ExecDosProgram(resolved, args, childArgv, why);
        else why.outcome = EXEC_NOT_IN_PAGE;
        return -1;
    }
    if (kind == PROGRAM_NATIVE || kind == PROGRAM_TRY_NATIVE) {
        int error = HostExec(resolved, childArgv);
        if (kind == PROGRAM_TRY_NATIVE) kind = ClassifyProgram(file, error);
    }
    if (kind == PROGRAM_WINDOWS) why.outcome = EXEC_WINDOWS;
    if (kind == PROGRAM_DOS) ExecDosProgram(resolved, args, childArgv, why);
    return -1;
}

int ExecProgram(const char* path, const char* const argv[]) { return ExecProgram(path, argv, nullptr); }

[[noreturn]] void Terminate(int code) { HostTerminate(code); }

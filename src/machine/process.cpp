// Standard output, program execution and process end.
#include <cstdarg>
#include <cstring>

#include "machine/format.h"
#include "machine/host.h"
#include "machine/pc.h"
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

int ExecProgram(const char* path, const char* const argv[]) {
    // The program is a file of the current directory: a name with a directory part (which a
    // resource file could otherwise use to reach anywhere) is not one.
    if (path == nullptr || std::strchr(path, '/') != nullptr) return -1;
    std::string resolved = PcResolveName(path);
    int probe = resolved.empty() ? -1 : FileOpenRead(resolved.c_str());
    if (probe < 0) return -1;  // missing, or not a plain file
    FileClose(probe);
    std::vector<std::string> childArgv{resolved};
    for (auto& arg : PcCommandLineArgs(argv)) childArgv.push_back(std::move(arg));
    HostExec(resolved, childArgv);
    return -1;
}

[[noreturn]] void Terminate(int code) { HostTerminate(code); }

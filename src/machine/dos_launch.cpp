// The DOS emulator: where it is, whether it can show a window, and the command line that
// starts a DOS program in it.
#include "machine/dos_launch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "machine/dos_names.h"

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

/// The command's path in searchPath, as execvp would find it (an empty entry is the current
/// directory); empty when it is not there.
std::string FindOnPath(const std::string& command, const std::string& searchPath) {
    size_t start = 0;
    for (;;) {
        size_t end = searchPath.find(':', start);
        std::string dir = searchPath.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + command;
        if (IsExecutableFile(candidate)) return candidate;
        if (end == std::string::npos) return {};
        start = end + 1;
    }
}

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

bool IsDosNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr(DOS_NAME_PUNCTUATION, c) != nullptr);
}

bool Unpassable(char ch) {
    auto c = static_cast<unsigned char>(ch);
    return ch == '<' || ch == '>' || ch == '|' || (c < 0x20 && ch != '\t');
}

/// Doubles every '%', so that the batch interpreter gives back the text as it was.
std::string EscapePercent(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '%') out += '%';
    }
    return out;
}

}  // namespace

std::string FindDosEmulator(const std::string& named, const std::string& searchPath) {
    if (!named.empty()) {
        if (named.find('/') != std::string::npos) return IsExecutableFile(named) ? named : std::string();
        return FindOnPath(named, searchPath);
    }
    for (const char* emulator : DOS_EMULATORS) {
        std::string found = FindOnPath(emulator, searchPath);
        if (!found.empty()) return found;
    }
    return {};
}

bool DosDisplayAvailable(const char* display, const char* waylandDisplay, const char* sdlVideoDriver) {
    return IsSet(display) || IsSet(waylandDisplay) || IsSet(sdlVideoDriver);
}

bool IsDosCommandName(const std::string& name) {
    size_t dot = name.find('.');
    std::string base = name.substr(0, dot);
    std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || extension.size() > 3) return false;
    if (dot != std::string::npos && extension.empty()) return false;
    for (char c : base + extension)
        if (!IsDosNameCharacter(c)) return false;
    return true;
}

bool IsDosDeviceName(const std::string& name) {
    const std::string base = name.substr(0, name.find('.'));
    for (const char* device : DOS_DEVICE_NAMES)
        if (SameDosName(base, device)) return true;
    return false;
}

int DosUnpassableArgument(const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        for (char c : arg)
            if (Unpassable(c)) return static_cast<int>(i);
        // Trailing blanks of the whole line are trimmed away: only the last argument loses them.
        if (i + 1 == args.size() && !arg.empty() && (arg.back() == ' ' || arg.back() == '\t'))
            return static_cast<int>(i);
    }
    return -1;
}

std::string DosCommandLine(const std::string& program, const std::vector<std::string>& args) {
    // Run as C:\NAME.EXE: a bare name that matches one of the interpreter's own commands
    // (DIR.EXE, TYPE.EXE) would run that command instead.
    std::string line = "C:\\" + program;
    for (const auto& arg : args) line += " " + arg;
    return EscapePercent(line);
}

std::vector<std::string> DosEmulatorArgv(const std::string& emulator, const std::string& program,
                                         const std::vector<std::string>& args) {
    return {emulator, "-noautoexec", "-c", "mount c .", "-c", "c:", "-c", DosCommandLine(program, args), "-c", "exit"};
}

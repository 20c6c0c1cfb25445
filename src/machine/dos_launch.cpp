// What DOS can run and pass, and the command line that starts a DOS program in an emulator.
#include "machine/dos_launch.h"

#include <cstring>

#include "machine/dos_names.h"

namespace {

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
        if (arg.empty()) return static_cast<int>(i);
        for (char c : arg)
            if (Unpassable(c)) return static_cast<int>(i);
        // Trailing blanks of the whole line are trimmed away: only the last argument loses them.
        if (i + 1 == args.size() && !arg.empty() && (arg.back() == ' ' || arg.back() == '\t'))
            return static_cast<int>(i);
    }
    return -1;
}

bool DosTailFits(const std::vector<std::string>& args) {
    size_t length = 0;
    for (const auto& arg : args) length += 1 + arg.size();
    return length <= DOS_TAIL_LIMIT;
}

std::string DosCommandLine(const std::string& program, const std::vector<std::string>& args) {
    // Run as C:\NAME.EXE: a bare name that matches one of the interpreter's own commands
    // (DIR.EXE, TYPE.EXE) would run that command instead.
    std::string line = "C:\\" + program;
    for (const auto& arg : args) line += " " + arg;
    return EscapePercent(line);
}

// Finding a resource file in a directory the way the shell's file layer finds it.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "shltool.h"

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

FoundFile FindLikeTheShell(const std::string& dir, const std::string& name) {
    namespace fs = std::filesystem;
    FoundFile found;
    std::error_code error;
    const fs::path base = dir.empty() ? fs::path(".") : fs::path(dir);
    fs::directory_iterator entries(base, error);
    if (error) {
        // A directory that can be searched but not listed: the shell finds the exact name only.
        if (fs::symlink_status(base / name, error).type() != fs::file_type::not_found && !error) {
            found.path = (base / name).string();
            found.matches.push_back(name);
        }
        return found;
    }
    for (const auto& entry : entries) {
        const std::string entryName = entry.path().filename().string();
        if (SameIgnoringCase(entryName, name)) found.matches.push_back(entryName);
    }
    std::sort(found.matches.begin(), found.matches.end());
    // The exact name wins; otherwise exactly one entry may match without regard to case.
    for (const auto& m : found.matches)
        if (m == name) found.path = (base / m).string();
    if (found.path.empty() && found.matches.size() == 1) found.path = (base / found.matches[0]).string();
    return found;
}

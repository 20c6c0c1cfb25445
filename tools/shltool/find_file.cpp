// Finding a resource file in a directory the way the shell's file layer finds it.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "machine/dos_names.h"
#include "shltool.h"

FoundFile FindLikeTheShell(const std::string& dir, const std::string& name) {
    namespace fs = std::filesystem;
    FoundFile found;
    std::error_code error;
    const fs::path base = dir.empty() ? fs::path(".") : fs::path(dir);
    fs::directory_iterator listing(base, error);
    if (error) {
        // A directory that can be searched but not listed: the shell finds the exact name only.
        if (fs::symlink_status(base / name, error).type() != fs::file_type::not_found && !error) {
            found.path = (base / name).string();
            found.matches.push_back(name);
        }
        return found;
    }
    std::vector<std::string> entries;
    for (const auto& entry : listing) entries.push_back(entry.path().filename().string());
    found.matches = DosNameMatches(name, entries);
    std::sort(found.matches.begin(), found.matches.end());
    const std::string picked = PickDosName(name, found.matches);
    if (!picked.empty()) found.path = (base / picked).string();
    return found;
}

// Loading one file as the shell loads its resources, for the commands that show a file.
#include <vector>

#include "present/background.h"
#include "screen_art.h"
#include "shltool.h"

// Works in two stages, as the shell does: opening the file, then loading it (expanding a
// container). error names whichever stage failed, and loaded is written only on success.
bool LoadResourceFile(const std::string& path, std::string& loaded, std::string& error) {
    ShellFile file = ReadLikeTheShell(path);
    if (!file.opened) {
        error = path + ": " + ShellRefusal(path, file);
        return false;
    }
    ShellLoad load = LoadLikeTheShell(path, file.bytes);
    if (!load.message.empty()) error = path + ": the shell stops loading it with \"" + load.message + "\"";
    else if (!load.loaded) error = path + ": the shell cannot load it (its container expands to 0 bytes)";
    if (!error.empty()) return false;
    loaded = load.bytes;
    return true;
}

// Removes every copy of flag, not just the first, and tells whether there was one: {"a", "--utf8",
// "b", "--utf8"} becomes {"a", "b"} and returns true. erase returns the next element, so no
// element is skipped.
bool TakeFlag(std::vector<std::string>& args, const std::string& flag) {
    bool found = false;
    for (auto it = args.begin(); it != args.end();) {
        if (*it == flag) {
            found = true;
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    return found;
}

// The loaded bytes must hold at least BACKGROUND_SIZE bytes. extra, when not null, gets the count
// of bytes past that; the screen is made from the loaded bytes by ScreenOfFile.
bool LoadScreenFile(const std::string& path, ScreenImage& screen, std::string& error, size_t* extra) {
    std::string loaded;
    if (!LoadResourceFile(path, loaded, error)) return false;
    if (loaded.size() < BACKGROUND_SIZE) {
        error = path + " holds " + Count(loaded.size()) +
                " bytes, shorter than a screen file (a 7-byte header and 4,000 bytes)";
        return false;
    }
    screen = ScreenOfFile(loaded);
    if (extra != nullptr) *extra = loaded.size() - BACKGROUND_SIZE;
    return true;
}

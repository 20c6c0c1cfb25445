// The terminal's launches: execv for the system's programs, the DOS emulator on the search path.
#include "machine/terminal/dos_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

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

/// The search path, or the system's default one when PATH is unset.
std::string SearchPath() {
    if (const char* path = std::getenv("PATH")) return path;
    size_t length = confstr(_CS_PATH, nullptr, 0);
    std::string path(length, '\0');
    if (length > 0) confstr(_CS_PATH, path.data(), length);
    path.resize(std::strlen(path.c_str()));
    return path;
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

std::vector<std::string> DosEmulatorArgv(const std::string& emulator, const std::string& dosCommand) {
    return {emulator, "-noautoexec", "-c", "mount c .", "-c", "c:", "-c", dosCommand, "-c", "exit"};
}

TerminalLaunchEnv TerminalLaunchEnvNow() {
    const char* named = std::getenv("TEXTSHELL_DOS");
    return TerminalLaunchEnv{named != nullptr ? named : "", SearchPath(),
                             DosDisplayAvailable(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                                                 std::getenv("SDL_VIDEODRIVER"))};
}

LaunchFailure LaunchFromTerminal(const LaunchPlan& plan, const TerminalLaunchEnv& env, const TerminalExec& exec) {
    const LaunchHost terminal{true, false};
    LaunchDecision decision = DecideLaunch(plan, terminal, 0);
    if (decision.route == ROUTE_SYSTEM) decision = DecideLaunch(plan, terminal, exec(plan.path, plan.argv, true));
    if (decision.route != ROUTE_DOS) return decision.failure;
    const std::string emulator = FindDosEmulator(env.emulatorNamed, env.searchPath);
    if (emulator.empty()) return {LAUNCH_NO_EMULATOR, {}};
    // Decided here: once the emulator has replaced the process, nothing is left to say why its
    // window could not open.
    if (!env.display) return {LAUNCH_NO_DISPLAY, {}};
    exec(emulator, DosEmulatorArgv(emulator, plan.dosCommand), false);
    return {LAUNCH_NO_EMULATOR, {}};  // found, yet the system would not start it
}

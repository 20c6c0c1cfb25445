// Starting programs from the terminal: the system runs native programs, a DOS emulator found on
// the system runs DOS ones in a window of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "machine/launch_plan.h"

/// The emulators looked for on the search path when TEXTSHELL_DOS names none, in order.
inline constexpr const char* DOS_EMULATORS[] = {"dosbox-staging", "dosbox-x", "dosbox"};

/// The emulator to start: named, when not empty, is a path when it holds a '/' and otherwise
/// a command looked up in searchPath (a ':'-separated list, as PATH); when named is empty,
/// the first of DOS_EMULATORS found there. Returns the path of an executable file, or an
/// empty string when there is none.
std::string FindDosEmulator(const std::string& named, const std::string& searchPath);

/// True when the emulator can open its window: one of the three is set and not empty
/// (DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER; null for unset).
bool DosDisplayAvailable(const char* display, const char* waylandDisplay, const char* sdlVideoDriver);

/// The emulator's argument vector: the user's configuration without its autoexec, drive C:
/// the current directory (mounted as ".", so its path is never spelled in a DOS command),
/// C: current, the DOS command line (LaunchPlan::dosCommand), and the emulator closed when
/// the program ends.
std::vector<std::string> DosEmulatorArgv(const std::string& emulator, const std::string& dosCommand);

/// What the terminal's launch reads of its environment.
struct TerminalLaunchEnv {
    std::string emulatorNamed;  ///< TEXTSHELL_DOS
    std::string searchPath;     ///< PATH, or the system's default one when it is unset
    bool display = false;       ///< DosDisplayAvailable for the environment
};

/// The environment the process has now.
TerminalLaunchEnv TerminalLaunchEnvNow();

/// Replaces the process with path and argv; usesTerminal is false for the DOS emulator, which
/// opens a window of its own. Returns only on failure, with the system's error number.
using TerminalExec = std::function<int(const std::string& path, const std::vector<std::string>& argv, bool usesTerminal)>;

/// Starts plan from the terminal: the system first for what may be native, then, for a DOS
/// program, the emulator. Returns only when nothing started, with why.
LaunchFailure LaunchFromTerminal(const LaunchPlan& plan, const TerminalLaunchEnv& env, const TerminalExec& exec);

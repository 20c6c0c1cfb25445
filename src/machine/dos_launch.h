// Starting a DOS program through the DOS emulator: finding the emulator, and the emulator's
// command line that runs the program from the current directory with its arguments.
#pragma once

#include <string>
#include <vector>

/// The emulators looked for on the search path when TEXTSHELL_DOS names none, in order.
inline constexpr const char* DOS_EMULATORS[] = {"dosbox-staging", "dosbox-x", "dosbox"};

/// Characters a DOS file name may hold besides letters and digits.
inline constexpr char DOS_NAME_PUNCTUATION[] = "!#$%&'()-@^_`{}~";

/// The emulator to start: named, when not empty, is a path when it holds a '/' and otherwise
/// a command looked up in searchPath (a ':'-separated list, as PATH); when named is empty,
/// the first of DOS_EMULATORS found there. Returns the path of an executable file, or an
/// empty string when there is none.
std::string FindDosEmulator(const std::string& named, const std::string& searchPath);

/// True when the emulator can open its window: one of the three is set and not empty
/// (DISPLAY, WAYLAND_DISPLAY, SDL_VIDEODRIVER; null for unset).
bool DosDisplayAvailable(const char* display, const char* waylandDisplay, const char* sdlVideoDriver);

/// The names DOS keeps for its devices. A program file named like one of them, whatever its
/// extension, is never run: DOS opens the device instead (CON, NUL, PRN and LPT1 wait for ever
/// in DOSBox; AUX, COM1 and EMMXXXX0 do nothing).
inline constexpr const char* DOS_DEVICE_NAMES[] = {
    "CON",  "PRN",  "AUX",  "NUL",  "CLOCK$", "CONFIG$", "EMMXXXX0", "XMSXXXX0", "COM1", "COM2", "COM3",
    "COM4", "COM5", "COM6", "COM7", "COM8",   "COM9",    "LPT1",     "LPT2",     "LPT3", "LPT4", "LPT5",
    "LPT6", "LPT7", "LPT8", "LPT9",
};

/// True when name (a file name, with or without an extension) stands for a DOS device: its
/// part before the first '.' is one of DOS_DEVICE_NAMES, in any letter case.
bool IsDosDeviceName(const std::string& name);

/// True when name can stand as the program on the emulator's command line: a DOS file name
/// (letters, digits, DOS_NAME_PUNCTUATION, at most one '.').
bool IsDosCommandName(const std::string& name);

/// The index of the first of args that the emulator's command line cannot pass exactly, or
/// -1 when all pass. Its interpreter takes < > | as redirection and a line end as the end of
/// the command, drops other control characters (Esc would reach its console), and trims
/// spaces and tabs from the end of the line.
int DosUnpassableArgument(const std::vector<std::string>& args);

/// The DOS command that runs program (a DOS command name) from C:\ with args as its command
/// tail, each after a space, as the emulator's batch interpreter must read it: "C:\NAME.EXE a b",
/// every '%' doubled, since that interpreter reads "%%" as one '%' and expands any other. The
/// line of DosEmulatorArgv, and of the web page's emulator.
std::string DosCommandLine(const std::string& program, const std::vector<std::string>& args);

/// The emulator's argument vector: the user's configuration without its autoexec, drive C:
/// the current directory (mounted as ".", so its path is never spelled in a DOS command),
/// C: current, the program run by DosCommandLine, and the emulator closed when the program
/// ends.
std::vector<std::string> DosEmulatorArgv(const std::string& emulator, const std::string& program,
                                         const std::vector<std::string>& args);

// Running a program in DOS: the names DOS can run, the arguments its command tail can pass,
// and the command line that runs the program from the current directory in a DOS emulator.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// Characters a DOS file name may hold besides letters and digits.
inline constexpr char DOS_NAME_PUNCTUATION[] = "!#$%&'()-@^_`{}~";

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
/// spaces and tabs from the end of the line; an empty argument leaves nothing in the tail.
int DosUnpassableArgument(const std::vector<std::string>& args);

/// The most characters of a DOS command tail: its 128 bytes in the program's PSP less the
/// length byte and the closing CR.
constexpr size_t DOS_TAIL_LIMIT = 126;

/// True when args, each after a space, fit in DOS_TAIL_LIMIT characters.
bool DosTailFits(const std::vector<std::string>& args);

/// The DOS command that runs program (a DOS command name) from C:\ with args as its command
/// tail, each after a space, as the emulator's batch interpreter must read it: "C:\NAME.EXE a b",
/// every '%' doubled, since that interpreter reads "%%" as one '%' and expands any other. The
/// line that every host's DOS emulator runs.
std::string DosCommandLine(const std::string& program, const std::vector<std::string>& args);

// The messages the shell ends with when it cannot start the game or the end-screen viewer
// (formats taking the program's file name), shared with shltool check, which names the same
// faults before a set ships.
#pragma once

/// The game's program is missing or cannot be run (no full stop before the line end).
inline constexpr char GAME_NOT_FOUND[] = "SHELL ERROR : Couldn't find executable %s\n";
/// LOADSCN.EXE is missing or cannot be run.
inline constexpr char VIEWER_NOT_FOUND[] = "SHELL ERROR : Couldn't find executable %s.\n";
/// The end-screen viewer's program.
inline constexpr char VIEWER_PROGRAM[] = "LOADSCN.EXE";
/// The two files the viewer is given, in this order: its farewell line and its screen.
inline constexpr char VIEWER_TEXT[] = "LAST.SHL";
inline constexpr char VIEWER_SCREEN[] = "ENDSCN.SCN";

/// A DOS program, and no emulator to run it.
inline constexpr char DOS_NO_EMULATOR[] =
    "SHELL ERROR : %s is a DOS program: install DOSBox, or name an emulator in TEXTSHELL_DOS.\n";
/// A DOS program, and no graphical display for the emulator's window.
inline constexpr char DOS_NO_DISPLAY[] = "SHELL ERROR : %s needs DOSBox, and DOSBox needs a graphical display.\n";
/// A Windows program.
inline constexpr char WINDOWS_PROGRAM[] = "SHELL ERROR : %s is a Windows program.\n";
/// A DOS program named like a DOS device (DOS_DEVICE_NAMES), which DOS cannot run.
inline constexpr char DOS_DEVICE_NAME[] = "SHELL ERROR : %s is named like a DOS device, so DOS cannot run it.\n";
/// A DOS program, and an argument (first %s) that the emulator cannot pass to it unchanged.
inline constexpr char DOS_UNPASSABLE_ARGUMENT[] = "SHELL ERROR : DOSBox cannot pass the argument \"%s\" to %s unchanged.\n";
/// A DOS program, and arguments longer (with the shell's own) than the DOS command tail's limit
/// (the %d, DOS_TAIL_LIMIT).
inline constexpr char DOS_LINE_TOO_LONG[] =
    "SHELL ERROR : The arguments for %s do not fit in DOS's command line of %d characters.\n";
/// A web page, and a program that is neither a DOS program nor built for the web.
inline constexpr char NOT_IN_PAGE[] =
    "SHELL ERROR : %s cannot start in a web page: it is neither a DOS program nor built for the web.\n";
/// A web page published without the DOS emulator, and a DOS program.
inline constexpr char DOS_NO_PAGE_EMULATOR[] =
    "SHELL ERROR : %s is a DOS program, and this page was published without the DOS emulator.\n";

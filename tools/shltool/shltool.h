// shltool: the tool for people who make resource sets. One file per command; this header
// holds what the commands share.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "output_file.h"
#include "resource/container.h"

constexpr int EXIT_DONE = 0;       ///< everything went well
constexpr int EXIT_BAD_INPUT = 1;  ///< an input is missing, unreadable or unloadable, or a problem was found
constexpr int EXIT_USAGE = 2;      ///< a usage error, or an output that could not be written

/// Each command takes its own arguments (without the command word) and returns the exit code.
int CommandPack(const std::vector<std::string>& args);
int CommandUnpack(const std::vector<std::string>& args);
int CommandInfo(const std::vector<std::string>& args);
int CommandCheck(const std::vector<std::string>& args);
int CommandRender(const std::vector<std::string>& args);
int CommandScreen(const std::vector<std::string>& args);
int CommandEncode(const std::vector<std::string>& args);
int CommandNew(const std::vector<std::string>& args);
int CommandPreview(const std::vector<std::string>& args);
int CommandWeb(const std::vector<std::string>& args);
int CommandCollection(const std::vector<std::string>& args);

/// Runs a command. An exception that escapes it (memory running out, a fault of the tool) ends
/// it with a message and EXIT_USAGE instead of an abort.
int RunCommand(int (*run)(const std::vector<std::string>& args), const std::vector<std::string>& args);

/// Prints "shltool: message" on standard error and returns code.
int Fail(int code, const std::string& message);

/// True when args is exactly "--help" or "-h".
bool AsksForHelp(const std::vector<std::string>& args);

/// What HelpOrUsage returns when the command is to run.
constexpr int COMMAND_RUNS = -1;

/// The start every command shares: "--help" prints help on standard output (EXIT_DONE);
/// arguments the command cannot take (usable false) print it on standard error (EXIT_USAGE);
/// otherwise COMMAND_RUNS.
int HelpOrUsage(const std::vector<std::string>& args, const char* help, bool usable);

/// Reads a whole file into bytes, up to limit bytes (the most its format can need), beyond
/// which it is an error: a plain file larger than that is refused before it is read; a device,
/// FIFO or pipe (which may never end) once it has given more. On failure returns false and
/// puts the reason in error: "PATH holds N bytes: " and why, or a sentence of its own.
bool ReadWholeFile(const std::string& path, size_t limit, std::string& bytes, std::string& error,
                   const std::string& why = "");


/// The most the shell reads from one file.
constexpr size_t SHELL_READ_LIMIT = 65535;
/// "the shell cannot load more than 65,535 bytes from one file"
std::string ShellLimitReason();

/// Why the shell cannot load a resource of size bytes made from in ("" when it can): an
/// empty one, or one larger than SHELL_READ_LIMIT.
std::string ShellSizeRefusal(const std::string& in, size_t size);

/// A file as the shell reads a resource file: only a plain file that it can open; its size as
/// the system reports it, and no byte past that.
struct ShellFile {
    bool opened = false;  ///< the shell opens it
    std::string reason;   ///< why not: "missing", "a directory", "a FIFO", "a device", an error
    uint64_t size = 0;    ///< the size the system reports, which the shell loads
    std::string bytes;    ///< its first bytes, size of them but at most SHELL_READ_LIMIT + 1
                          ///< (what decides how the shell loads it)
};

/// Opens and reads path as the shell would; never blocks (a FIFO) and never reads on without
/// end (a device).
ShellFile ReadLikeTheShell(const std::string& path);

/// "why: the shell stops with "SHELL ERROR : Can't load file NAME."", for a file at path that
/// the shell cannot open.
std::string ShellRefusal(const std::string& path, const ShellFile& file);


/// What the shell gets when it loads a file's bytes.
struct ShellLoad {
    bool loaded = false;    ///< BLoad returned a size
    std::string bytes;      ///< the loaded bytes, when loaded
    std::string message;    ///< the message the shell ends with, when a fatal path ends the load
};

/// Loads bytes through BLoad on a fresh headless PC with the shell's far memory, as the file
/// name (without directory) would be loaded.
ShellLoad LoadLikeTheShell(const std::string& name, const std::string& bytes);

/// The container that a file's bytes make, and its header (fields the file lacks read as 0).
struct FileContainer {
    ContainerKind kind;
    ResourceHeader header;
};
FileContainer ContainerOfBytes(const std::string& bytes);

/// A file of a directory as the shell finds it by its DOS name.
struct FoundFile {
    std::string path;                  ///< dir/entry that the shell opens; empty when it finds none
    std::vector<std::string> matches;  ///< every entry whose name matches without regard to case
};

/// Finds name in dir as the shell's file layer does: the exact name when it is there, else the
/// one entry that matches without regard to letter case (of several, it takes none).
FoundFile FindLikeTheShell(const std::string& dir, const std::string& name);

/// "12,345": a byte count with thousands separators.
std::string Count(uint64_t n);

/// Loads path as the shell loads a resource file (raw, or a "CMP1" container expanded). On
/// failure returns false with the reason in error, the path first.
bool LoadResourceFile(const std::string& path, std::string& loaded, std::string& error);

/// Reads the document at path, written in UTF-8, as the shell's code page 437 bytes (see
/// DocumentFromUtf8). On failure prints every place that cannot be converted, as
/// PATH:LINE:COLUMN: message, and returns false.
bool ReadUtf8Document(const std::string& path, std::string& document);

/// Splits a command's arguments into the given flag (when present) and the rest.
bool TakeFlag(std::vector<std::string>& args, const std::string& flag);

/// text as a JSON string, quotes included; '<' escaped too, so that it may stand in a script.
std::string JsonString(const std::string& text);

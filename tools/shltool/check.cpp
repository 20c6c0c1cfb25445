// shltool check DIR: every problem of a resource set, found before it ships, with the file,
// page and line where it stands.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "check.h"
#include "document_view.h"
#include "machine/dos_launch.h"
#include "machine/dos_names.h"
#include "machine/launch_plan.h"
#include "machine/program_kind.h"
#include "machine/system.h"
#include "present/background.h"
#include "resource/compressed.h"
#include "shell/launch_messages.h"
#include "shell/shell_data.h"
#include "shltool.h"

namespace {

const char* const HELP =
    "usage: shltool check DIR\n"
    "Checks the resource set in DIR as the shell would load and show it, and lists every\n"
    "problem, one a line, as FILE:page P:line L: message (lines of the file's text, from 1;\n"
    "page and line where they are known), then a summary line. It finds: missing, unreadable\n"
    "and unloadable files; a BKGND.SHL shorter than a screen; a NAME.SHL that is empty, over\n"
    "8 bytes or not a plain file name; documents of 64 KB or more, with more than 39 page\n"
    "ends, without ^EP at the end of the last page, losing their last byte, or cut short by\n"
    "a NUL byte; pages whose text runs below the window (each page presented headless, as\n"
    "the shell shows it); centred lines wider than the window; runs that end the shell;\n"
    "unrecognised codes, codes without their hexadecimal arguments and carets that cannot\n"
    "start a code; ^XX before the last page end; a menu without a page end; the game's\n"
    "program (NAME.SHL with .EXE) or LOADSCN.EXE missing, or neither a DOS program nor\n"
    "executable, or a Windows program, or a DOS program named like a DOS device (CON, PRN,\n"
    "AUX, NUL, COM1 to COM9, LPT1 to LPT9, CLOCK$ and the like). ORDER.SHL is only printed,\n"
    "so its pages are not held to the window. Files are read as the shell reads them: a\n"
    "directory, FIFO or device under a resource's name is refused, never waited on.\n"
    "After the problems come notes on what the shell does as it should but a writer seldom\n"
    "means: a document read page by page that begins with an empty line. Notes leave the\n"
    "exit status alone.\n"
    "Exit status: 0 clean; 1 problems found; 2 usage error, or DIR could not be searched.\n";

constexpr size_t NAME_LIMIT = 8;

bool IsDocument(int id) { return id != RES_BKGND && id != RES_NAME; }

DocumentRole RoleOf(int id) {
    // Only MENU.SHL gets the menu rules and only ORDER.SHL is exempt from the on-screen page
    // checks; every other document is read page by page.
    if (id == RES_MENU) return ROLE_MENU;
    if (id == RES_ORDER) return ROLE_PRINTED;
    return ROLE_READ;
}

/// The size a document would have once loaded, as its file (of size bytes, the first of them
/// in bytes) tells it before loading.
uint64_t DocumentSize(const std::string& bytes, uint64_t size) {
    // A CMP1 container is judged by the expanded size its header states, so an oversize document
    // is refused before LoadLikeTheShell runs; any other file is judged by its size on disk.
    const FileContainer container = ContainerOfBytes(bytes);
    if (container.kind == CONTAINER_CMP1) return container.header.expandedSize;
    return size;
}

}  // namespace

std::string ProblemLine(const std::string& file, const Problem& p) {
    std::string line = file + ":";
    if (p.line != 0) line += "page " + std::to_string(p.page) + ":line " + std::to_string(p.line) + ":";
    return line + " " + p.message;
}

std::vector<Problem> CheckName(const std::string& name) {
    // Problems accumulate rather than stopping at the first, so a name can collect several
    // messages at once.
    std::vector<Problem> problems;
    auto add = [&](const std::string& message) { problems.push_back(Problem{0, 0, 0, message}); };
    if (name.size() > NAME_LIMIT)
        add(std::to_string(name.size()) + " bytes: the game's program name may have at most 8 characters");
    // Each kind of fault is reported once, however often it occurs; only the first other character
    // is named in the message.
    bool lineEnd = false, dot = false, path = false;
    std::string others;
    for (char ch : name) {
        auto c = static_cast<uint8_t>(ch);
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     (c != 0 && std::string(DOS_NAME_PUNCTUATION).find(ch) != std::string::npos);
        if (plain) continue;
        if (c == '\r' || c == '\n') {
            lineEnd = true;
        } else if (c == '.') {
            dot = true;
        } else if (c == '/' || c == '\\' || c == ':') {
            path = true;
        } else if (others.empty() && c == ' ') {
            others = "a space";
        } else if (others.empty()) {
            char shown[8];
            // Printable characters are shown quoted and others in hex (a tab gives "0x09"); either
            // form fits the 8-byte buffer.
            std::snprintf(shown, sizeof shown, c > ' ' && c < 127 ? "'%c'" : "0x%02X", c);
            others = shown;
        }
    }
    if (lineEnd) add("holds a line end: NAME.SHL must hold the name alone, without CR LF");
    if (dot) add("holds '.': give the name without an extension (the shell adds .EXE)");
    if (path) add("holds a path: give the program's file name alone");
    if (!others.empty()) add("holds " + others + ", which cannot stand in a DOS file name");
    // The shell finds its files whatever their letter case: LOADSCN would be the viewer too.
    if (SameDosName(name + ".EXE", VIEWER_PROGRAM))
        add(std::string("the end-screen viewer's name (") + VIEWER_PROGRAM +
            ", letter case aside): the game and the viewer would be one program; give the game a name of its own");
    return problems;
}

std::vector<Problem> CheckFile(int id, const FoundFile& found, std::string* loaded) {
    // The checks run in a fixed order and each failure returns at once with its one problem, so
    // later checks only see a file that passed the earlier ones.
    const std::string name = RESOURCE_NAMES[id];
    auto one = [](const std::string& message) { return std::vector<Problem>{Problem{0, 0, 0, message}}; };
    if (found.path.empty()) {
        // An empty path with fewer than two case-blind matches is reported as missing; two or more
        // matches are listed as the reason the shell takes none.
        if (found.matches.size() < 2) return one("missing");
        std::string list;
        // The matches are joined with ", " separators and no leading comma.
        for (const auto& m : found.matches) list += (list.empty() ? "" : ", ") + m;
        return one(std::to_string(found.matches.size()) + " files match this name without regard to case (" + list +
                   "): the shell takes none of them; keep one");
    }
    ShellFile file = ReadLikeTheShell(found.path);
    if (!file.opened) return one(ShellRefusal(name, file));
    const std::string& bytes = file.bytes;
    if (file.size == 0)
        return one(id == RES_NAME ? "empty: it must hold the game's program name, 1 to 8 characters"
                                  : "empty: the shell stops with \"Can't get memory!\"");
    if (IsDocument(id) && DocumentSize(bytes, file.size) > SEGMENT_LIMIT)
        return one((ContainerOfBytes(bytes).kind == CONTAINER_CMP1 ? "expands to " : "holds ") +
                   Count(DocumentSize(bytes, file.size)) + " bytes: a document must be under 64 KB (65,536 bytes)");

    // Loading works from the bytes already read, so a CMP1 container is expanded here as the shell
    // would expand it.
    ShellLoad load = LoadLikeTheShell(name, bytes);
    if (!load.message.empty()) return one("cannot be loaded: the shell stops with \"" + load.message + "\"");
    if (!load.loaded)
        return one("cannot be loaded: its container expands to 0 bytes, so the shell stops with \"SHELL ERROR : "
                   "Can't load file " + name + ".\"");

    // The background length is measured after loading, so a compressed BKGND.SHL is judged by its
    // expanded size.
    if (id == RES_BKGND && load.bytes.size() < BACKGROUND_SIZE)
        return one(Count(load.bytes.size()) + " bytes, shorter than a full screen (a 7-byte header and 4,000 " +
                   "bytes of screen)");
    // loaded is filled only after every early return is passed; CheckSet relies on it staying
    // empty for a file that failed, both for the game name and for the notes.
    if (loaded != nullptr) *loaded = load.bytes;
    if (id == RES_NAME) return CheckName(load.bytes);
    if (IsDocument(id)) return CheckDocument(load.bytes, RoleOf(id));
    return {};
}

std::vector<std::string> ShellLaunchArgs(const std::string& program) {
    // Any program name other than the viewer is started as the game, with the launch token and
    // /NODR.
    if (program == VIEWER_PROGRAM) return {VIEWER_TEXT, VIEWER_SCREEN};
    return {TEXTSHELL_LAUNCH_TOKEN, "/NODR"};
}

std::string ShellStops(const char* format, const std::string& name) {
    char message[256];
    // The format takes the program name; the result is cut to fit 256 bytes, and trailing LFs are
    // stripped so the quoted message ends cleanly.
    std::snprintf(message, sizeof message, format, name.c_str());
    std::string text = message;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return "the shell stops with \"" + text + "\"";
}

bool PlanProgram(const std::string& path, const std::vector<std::string>& args, LaunchPlan& plan) {
    ProgramFile file;
    if (!ReadProgram(path, file)) return false;
    // The plan is made from the file name alone, not the directory path, as the shell names the
    // program it starts.
    plan = PlanLaunch(std::filesystem::path(path).filename().string(), file, args);
    return true;
}

std::string DosDeviceProblem(const std::string& program) {
    return "a DOS program named like a DOS device: " + ShellStops(DOS_DEVICE_NAME, program);
}

bool ReadProgram(const std::string& path, ProgramFile& file) {
    // O_NONBLOCK keeps a FIFO from blocking the open; the S_ISREG test after fstat then refuses
    // anything that is not a regular file.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        file.size = static_cast<uint64_t>(st.st_size);
        file.head.resize(PROGRAM_HEAD_BYTES);
        // A short read shrinks the head to what was read, and a failed read leaves it empty;
        // neither makes ReadProgram return false.
        ssize_t n = pread(fd, file.head.data(), file.head.size(), 0);
        file.head.resize(n > 0 ? static_cast<size_t>(n) : 0);
        // When the head yields a nonzero new-header offset, 4 bytes are read from that offset, or
        // fewer if the file ends first.
        if (uint32_t at = MzNewHeaderOffset(file.head); at != 0) {
            file.newHeader.resize(4);
            n = pread(fd, file.newHeader.data(), file.newHeader.size(), at);
            file.newHeader.resize(n > 0 ? static_cast<size_t>(n) : 0);
        }
    }
    // The descriptor is closed on every path once open has succeeded.
    close(fd);
    return ok;
}

namespace {

/// Checks a program that the shell starts (the game's, or the end-screen viewer) with args as
/// the shell would start it from a terminal; notFound is the shell's message when it cannot.
std::vector<Problem> CheckProgram(const FoundFile& found, const std::string& name, const char* notFound,
                                  const std::vector<std::string>& args) {
    auto one = [](const std::string& message) { return std::vector<Problem>{Problem{0, 0, 0, message}}; };
    if (found.path.empty()) return one("missing: " + ShellStops(notFound, name));
    LaunchPlan plan;
    if (!PlanProgram(found.path, args, plan)) return one("not a plain file it can read: " + ShellStops(notFound, name));
    // Execute permission is checked for the user running shltool.
    const bool executable = access(found.path.c_str(), X_OK) == 0;
    // A default LaunchHost stands for the shell started from a terminal.
    const LaunchHost terminal;
    // The first decision assumes the system ran nothing yet (error 0); a native program then needs
    // only execute permission.
    LaunchDecision decision = DecideLaunch(plan, terminal, 0);
    if (decision.route == ROUTE_SYSTEM) {
        if (plan.kind == PROGRAM_NATIVE)
            return executable ? std::vector<Problem>{} : one("a program without execute permission: " + ShellStops(notFound, name));
        // What the system says of a file it does not know: nothing it may run without execute
        // permission; with it, most likely that it knows no such format.
        decision = DecideLaunch(plan, terminal, executable ? ENOEXEC : EACCES);
    }
    // A program that takes the DOS route, whether at once or after the retry, has no problem.
    if (decision.route == ROUTE_DOS) return {};
    switch (decision.failure.outcome) {
    case LAUNCH_WINDOWS:
        return one("a Windows program: " + ShellStops(WINDOWS_PROGRAM, name));
    case LAUNCH_DEVICE_NAME:
        return one(DosDeviceProblem(name));
    default:
        break;
    }
    // When the launch fails for another reason but the file still classifies as DOS, the fault
    // lies in its name, not its format.
    if (ClassifyProgram(plan.file, executable ? ENOEXEC : EACCES) == PROGRAM_DOS)
        return one("a DOS program whose name no DOS command can hold: " + ShellStops(notFound, name));
    return one(std::string(executable ? "in no format that the system or DOS runs" : "neither a DOS program nor "
                                                                                      "executable") +
               ": " + ShellStops(notFound, name));
}

void Print(const std::string& shown, const Problem& p) { std::cout << ProblemLine(shown, p) << "\n"; }

std::string Plural(size_t n, const std::string& word) {
    // Plural adds "s" to every count but one: 0 problems, 1 problem, 2 problems.
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

int CommandCheck(const std::vector<std::string>& args) {
    // Exactly one argument not starting with '-' lets the check run; anything else becomes help or
    // a usage error, and its code is returned.
    if (int code = HelpOrUsage(args, HELP, args.size() == 1 && !args[0].empty() && args[0][0] != '-'); code != COMMAND_RUNS) return code;
    return CheckSet(args[0]);
}

int CheckSet(const std::string& dir) {
    std::error_code error;
    // The error_code overload does not throw, so a path that cannot be examined is also reported
    // as not a directory.
    if (!std::filesystem::is_directory(dir, error))
        return Fail(EXIT_USAGE, "cannot check " + dir + ": not a directory");

    // The shell opens its files by name: a directory that cannot be searched holds none.
    if (access(dir.c_str(), X_OK) != 0) return Fail(EXIT_USAGE, "cannot read " + dir + ": " + std::strerror(errno));
    std::filesystem::directory_iterator listing(dir, error);
    // An unlistable directory is only noted: FindLikeTheShell can still find files by their exact
    // names.
    if (error)
        std::cerr << "shltool: note: " << dir << " cannot be listed (" << error.message()
                  << "): its files are found by their exact names only, as the shell finds them there\n";

    // problems counts every problem; files counts only the files or programs that had at least
    // one.
    size_t problems = 0, files = 0;
    auto shownName = [&](const FoundFile& found, const std::string& name) {
        // A file that was not found is shown as DIR/NAME, so every report line names a path.
        return found.path.empty() ? (std::filesystem::path(dir) / name).string() : found.path;
    };
    auto report = [&](const FoundFile& found, const std::string& name, const std::vector<Problem>& list) {
        for (const auto& p : list) Print(shownName(found, name), p);
        problems += list.size();
        files += list.empty() ? 0 : 1;
    };
    std::string gameName;
    std::vector<std::pair<std::string, Problem>> notes;
    for (int id = 0; id < RES_COUNT; ++id) {
        FoundFile found = FindLikeTheShell(dir, RESOURCE_NAMES[id]);
        std::string loaded;
        report(found, RESOURCE_NAMES[id], CheckFile(id, found, &loaded));
        // The game name is taken from NAME.SHL's loaded bytes, and stays empty when NAME.SHL
        // failed any check before loading.
        if (id == RES_NAME) gameName = loaded;
        if (IsDocument(id) && !loaded.empty()) {
            // Notes are gathered only for documents that loaded and are printed after all
            // problems.
            for (auto& n : DocumentNotes(loaded, RoleOf(id))) notes.emplace_back(shownName(found, RESOURCE_NAMES[id]), std::move(n));
        }
    }
    // The programs the shell hands over to. A faulty name is named above already.
    auto checkProgram = [&](const std::string& program, const char* notFound) {
        FoundFile found = FindLikeTheShell(dir, program);
        report(found, program, CheckProgram(found, program, notFound, ShellLaunchArgs(program)));
    };
    // The game's program is looked up only when NAME.SHL gave a name without problems; the viewer
    // is always checked.
    if (!gameName.empty() && CheckName(gameName).empty()) checkProgram(gameName + ".EXE", GAME_NOT_FOUND);
    checkProgram(VIEWER_PROGRAM, VIEWER_NOT_FOUND);
    // Notes after the problems; they leave the exit status alone.
    for (const auto& [shown, note] : notes) Print(shown, note);
    // Notes do not count as problems: a set with only notes still exits with EXIT_DONE.
    if (problems == 0) {
        std::cout << dir << ": no problems in the " << RES_COUNT << " files of the resource set and the 2 programs it starts\n";
        return EXIT_DONE;
    }
    std::cout << dir << ": " << Plural(problems, "problem") << " in " << Plural(files, "file") << "\n";
    // Any problem, in a resource file or a program, makes the exit status EXIT_BAD_INPUT.
    return EXIT_BAD_INPUT;
}

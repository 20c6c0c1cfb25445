// shltool check DIR: every problem of a resource set, found before it ships, with the file,
// page and line where it stands.
#include <filesystem>
#include <iostream>
#include <system_error>

#include "check.h"
#include "document_view.h"
#include "present/background.h"
#include "resource/compressed.h"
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
    "start a code; ^XX before the last page end; a menu without a page end. ORDER.SHL is\n"
    "only printed, so its pages are not held to the window.\n"
    "Exit status: 0 clean; 1 problems found; 2 usage error, or DIR could not be read.\n";

constexpr uint32_t DOCUMENT_LIMIT = 65536;  // documents must be smaller than 64 KB
constexpr size_t NAME_LIMIT = 8;

/// Characters a DOS file name may hold besides letters and digits.
constexpr char DOS_NAME_PUNCTUATION[] = "!#$%&'()-@^_`{}~";

bool IsDocument(int id) { return id != RES_BKGND && id != RES_NAME; }

DocumentRole RoleOf(int id) {
    if (id == RES_MENU) return ROLE_MENU;
    if (id == RES_ORDER) return ROLE_PRINTED;
    return ROLE_READ;
}

uint32_t Le32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (size_t i = 4; i-- > 0;) v = v << 8 | (at + i < s.size() ? static_cast<uint8_t>(s[at + i]) : 0u);
    return v;
}

/// The size a document would have once loaded, as its file tells it before loading.
uint64_t DocumentSize(const std::string& bytes) {
    if (bytes.compare(0, 4, "CMP1") == 0) return Le32(bytes, 6);
    return bytes.size();
}

std::vector<Problem> CheckName(const std::string& name) {
    std::vector<Problem> problems;
    auto add = [&](const std::string& message) { problems.push_back(Problem{0, 0, 0, message}); };
    if (name.size() > NAME_LIMIT)
        add(std::to_string(name.size()) + " bytes: the game's program name may have at most 8 characters");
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
            std::snprintf(shown, sizeof shown, c > ' ' && c < 127 ? "'%c'" : "0x%02X", c);
            others = shown;
        }
    }
    if (lineEnd) add("holds a line end: NAME.SHL must hold the name alone, without CR LF");
    if (dot) add("holds '.': give the name without an extension (the shell adds .EXE)");
    if (path) add("holds a path: give the program's file name alone");
    if (!others.empty()) add("holds " + others + ", which cannot stand in a DOS file name");
    return problems;
}

/// Checks one resource file of the set; path is empty when the shell finds none.
std::vector<Problem> CheckFile(int id, const FoundFile& found) {
    const std::string name = RESOURCE_NAMES[id];
    auto one = [](const std::string& message) { return std::vector<Problem>{Problem{0, 0, 0, message}}; };
    if (found.path.empty()) {
        if (found.matches.size() < 2) return one("missing");
        std::string list;
        for (const auto& m : found.matches) list += (list.empty() ? "" : ", ") + m;
        return one(std::to_string(found.matches.size()) + " files match this name without regard to case (" + list +
                   "): the shell takes none of them; keep one");
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(found.path, error)) return one("not a plain file: the shell cannot open it");
    std::string bytes, reason;
    if (!ReadWholeFile(found.path, bytes, reason)) return one(reason);
    if (bytes.empty())
        return one(id == RES_NAME ? "empty: it must hold the game's program name, 1 to 8 characters"
                                  : "empty: the shell cannot load an empty file");
    if (IsDocument(id) && DocumentSize(bytes) >= DOCUMENT_LIMIT)
        return one((bytes.compare(0, 4, "CMP1") == 0 ? "expands to " : "holds ") + Count(DocumentSize(bytes)) +
                   " bytes: a document must be under 64 KB (65,536 bytes)");

    ShellLoad load = LoadLikeTheShell(name, bytes);
    if (!load.message.empty()) return one("cannot be loaded: the shell stops with \"" + load.message + "\"");
    if (!load.loaded)
        return one("cannot be loaded: its container expands to 0 bytes, so the shell stops with \"SHELL ERROR : "
                   "Can't load file " + name + ".\"");

    if (id == RES_BKGND && load.bytes.size() < BACKGROUND_SIZE)
        return one(Count(load.bytes.size()) + " bytes, shorter than a full screen (a 7-byte header and 4,000 " +
                   "bytes of screen)");
    if (id == RES_NAME) return CheckName(load.bytes);
    if (IsDocument(id)) return CheckDocument(load.bytes, RoleOf(id));
    return {};
}

std::string Plural(size_t n, const std::string& word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

}  // namespace

int CommandCheck(const std::vector<std::string>& args) {
    if (int code = HelpOrUsage(args, HELP, args.size() == 1 && !args[0].empty() && args[0][0] != '-'); code != COMMAND_RUNS) return code;
    const std::string& dir = args[0];
    std::error_code error;
    if (!std::filesystem::is_directory(dir, error))
        return Fail(EXIT_USAGE, "cannot check " + dir + ": not a directory");

    size_t problems = 0, files = 0;
    for (int id = 0; id < RES_COUNT; ++id) {
        FoundFile found = FindLikeTheShell(dir, RESOURCE_NAMES[id]);
        const std::string shown = found.path.empty() ? (std::filesystem::path(dir) / RESOURCE_NAMES[id]).string()
                                                     : found.path;
        std::vector<Problem> list = CheckFile(id, found);
        for (const auto& p : list) {
            std::cout << shown << ":";
            if (p.line != 0) std::cout << "page " << p.page << ":line " << p.line << ":";
            std::cout << " " << p.message << "\n";
        }
        problems += list.size();
        files += list.empty() ? 0 : 1;
    }
    if (problems == 0) {
        std::cout << dir << ": no problems in the " << RES_COUNT << " files of the resource set\n";
        return EXIT_DONE;
    }
    std::cout << dir << ": " << Plural(problems, "problem") << " in " << Plural(files, "file") << "\n";
    return EXIT_BAD_INPUT;
}

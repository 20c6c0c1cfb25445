// shltool web SET OUTDIR: a folder that any static web host serves as the resource set in a
// web page: the web edition's page, the set's files and the list of them, the DOS emulator
// when the set's game or viewer needs it, and the licences.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <system_error>

#include "check.h"
#include "machine/launch_plan.h"
#include "shell/launch_messages.h"
#include "shltool.h"

#ifndef SHLTOOL_WEB_INSTALLED
#error "SHLTOOL_WEB_INSTALLED must be set by the build: the web edition's folder relative to shltool's"
#endif

namespace fs = std::filesystem;

namespace {

const char* const HELP =
    "usage: shltool web [--ignore-problems] [--overwrite] SET OUTDIR\n"
    "Writes OUTDIR, a folder ready for any static web host, in which a browser shows the\n"
    "resource set SET with nothing installed: the web edition's page (index.html, its\n"
    "scripts, the shell compiled to WebAssembly, the VGA font), every file of SET (the\n"
    "programs built for the web beside it, NAME.EXE.mjs and NAME.EXE.wasm, among them),\n"
    "textshell-files.txt (the list of the set's files, drive C: of a DOS program), the DOS\n"
    "emulator (emulators/) only when the set's game or end-screen viewer is a DOS program,\n"
    "and LICENSES.txt. Upload OUTDIR's contents to a folder of the site; its index.html is\n"
    "the page.\n"
    "SET is checked first, as shltool check does; a set with problems is refused, with\n"
    "check's report, unless --ignore-problems. OUTDIR must be missing or empty, unless\n"
    "--overwrite, which replaces the files of the same names in it and leaves the others.\n"
    "The web edition is looked for in SHLTOOL_WEB when that is set, in the web build folder\n"
    "when shltool runs from its build tree, else where cmake --install put it beside shltool.\n"
    "Exit status: 0 written; 1 SET has problems; 2 usage error, the web edition missing, or\n"
    "OUTDIR not empty or not writable.\n";

/// The web edition's files that the page needs whatever the set; and its emulator's folder.
constexpr const char* PAGE_MARKERS[] = {"index.html", "textshell.mjs", "textshell.wasm"};
constexpr char EMULATOR_FOLDER[] = "emulators";
constexpr char LICENSES[] = "LICENSES.txt";
/// The list of the set's files, which the page reads for a DOS program's drive C: (HTTP has no
/// directory listing); the same name as the page's SET_FILE_LIST (sets.js).
constexpr char SET_FILE_LIST[] = "textshell-files.txt";

bool IsWebEdition(const fs::path& folder) {
    std::error_code error;
    for (const char* marker : PAGE_MARKERS)
        if (!fs::is_regular_file(folder / marker, error)) return false;
    return true;
}

/// Where the web edition is, or an empty path with what was looked at in tried.
fs::path FindWebEdition(std::string& tried) {
    if (const char* named = std::getenv("SHLTOOL_WEB"); named != nullptr && *named != '\0') {
        tried = std::string(named) + " (SHLTOOL_WEB)";
        return IsWebEdition(named) ? fs::path(named) : fs::path();
    }
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        tried = "nowhere: shltool cannot tell where it is (/proc/self/exe)";
        return {};
    }
    const fs::path buildDir = fs::weakly_canonical(SHLTOOL_BUILD_DIR, error);
    const fs::path exeDir = self.parent_path();
    auto inside = [](const fs::path& path, const fs::path& folder) {
        auto mismatch = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
        return mismatch.first == folder.end();
    };
    if (!buildDir.empty() && inside(exeDir, buildDir)) {
        tried = std::string(SHLTOOL_WEB_BUILD_PAGE) + " (the web build; cmake --preset web && cmake --build --preset web)";
        return IsWebEdition(SHLTOOL_WEB_BUILD_PAGE) ? fs::path(SHLTOOL_WEB_BUILD_PAGE) : fs::path();
    }
    const fs::path installed = (exeDir / SHLTOOL_WEB_INSTALLED).lexically_normal();
    tried = installed.string() + " (installed beside shltool)";
    return IsWebEdition(installed) ? installed : fs::path();
}

/// The regular files directly in folder, by name.
std::vector<std::string> FileNames(const fs::path& folder, std::string& error) {
    std::vector<std::string> names;
    std::error_code code;
    for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
        std::error_code kind;
        if (it->is_regular_file(kind)) names.push_back(it->path().filename().string());
    }
    if (code) error = "cannot list " + folder.string() + ": " + code.message();
    std::sort(names.begin(), names.end());
    return names;
}

/// How the page starts the program the shell starts under name in set; ROUTE_NONE with
/// LAUNCH_NOT_RUN when the shell finds none it could start (check names those).
LaunchDecision InThePage(const fs::path& set, const std::string& name) {
    FoundFile found = FindLikeTheShell(set.string(), name);
    LaunchPlan plan;
    if (found.path.empty() || !PlanProgram(found.path, ShellLaunchArgs(name), plan)) return {};
    std::error_code error;
    const bool ownBuild = fs::is_regular_file(set / (plan.path + ".mjs"), error) &&
                          fs::is_regular_file(set / (plan.path + ".wasm"), error);
    return DecideLaunch(plan, LaunchHost{false, ownBuild}, 0);
}

/// The game's program name as the shell makes it from NAME.SHL, or "" when it makes none.
std::string GameProgram(const fs::path& set) {
    FoundFile found = FindLikeTheShell(set.string(), "NAME.SHL");
    std::string name, error;
    if (found.path.empty() || !LoadResourceFile(found.path, name, error) || !CheckName(name).empty()) return {};
    return name + ".EXE";
}

bool Copy(const fs::path& from, const fs::path& to, std::string& error) {
    std::string bytes;
    return ReadWholeFile(from.string(), SIZE_MAX, bytes, error) && WriteWholeFile(to.string(), bytes, error);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

int CommandWeb(const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    const bool ignoreProblems = TakeFlag(args, "--ignore-problems");
    const bool overwrite = TakeFlag(args, "--overwrite");
    bool usable = args.size() == 2;
    for (const auto& a : args) usable = usable && !a.empty() && a[0] != '-';
    if (int code = HelpOrUsage(given, HELP, usable); code != COMMAND_RUNS) return code;
    const fs::path set = args[0], out = args[1];

    std::error_code error;
    if (!fs::is_directory(set, error)) return Fail(EXIT_USAGE, "cannot publish " + set.string() + ": not a directory");
    std::string tried;
    const fs::path page = FindWebEdition(tried);
    if (page.empty()) return Fail(EXIT_USAGE, "the web edition is not at " + tried);

    // The set as check sees it; its report goes out either way, so that the publisher sees it.
    int checked = CheckSet(set.string());
    if (checked == EXIT_USAGE) return checked;
    // What check cannot see from a terminal: a program that only a terminal's system starts.
    for (const std::string& program : {GameProgram(set), std::string(VIEWER_PROGRAM)}) {
        if (program.empty() || InThePage(set, program).failure.outcome != LAUNCH_NO_WAY) continue;
        std::cout << ProblemLine(FindLikeTheShell(set.string(), program).path,
                                 Problem{0, 0, 0, "neither a DOS program nor built for the web (" + program + ".mjs and " +
                                                      program + ".wasm beside it): " + ShellStops(NOT_IN_PAGE, program)})
                  << "\n";
        checked = EXIT_BAD_INPUT;
    }
    if (checked != EXIT_DONE && !ignoreProblems)
        return Fail(EXIT_BAD_INPUT, set.string() + " has the problems above: mend them, or publish it anyway with --ignore-problems");

    if (fs::exists(out, error) || fs::is_symlink(out, error)) {
        if (!fs::is_directory(out, error)) return Fail(EXIT_USAGE, out.string() + " is not a directory");
        if (fs::equivalent(out, set, error)) return Fail(EXIT_USAGE, "OUTDIR is the set's own folder: publish it into another");
        if (!fs::is_empty(out, error) && !overwrite)
            return Fail(EXIT_USAGE, out.string() + " is not empty: choose an empty folder, or replace its files with --overwrite");
    }
    std::string problem;
    const std::vector<std::string> setFiles = FileNames(set, problem);
    std::vector<std::string> pageFiles = FileNames(page, problem);
    if (!problem.empty()) return Fail(EXIT_USAGE, problem);
    std::erase(pageFiles, std::string(LICENSES));

    // The page's names are the page's: a set's file of the same name (as a web server on a
    // case-blind disk would take it) would replace a part of the page.
    std::set<std::string> taken{Lower(EMULATOR_FOLDER), Lower(LICENSES), Lower(SET_FILE_LIST)};
    for (const auto& name : pageFiles) taken.insert(Lower(name));
    for (const auto& name : setFiles)
        if (taken.count(Lower(name)) != 0)
            return Fail(EXIT_USAGE, (set / name).string() + " has the name of a file of the page: rename it");

    fs::create_directories(out, error);
    if (error) return Fail(EXIT_USAGE, "cannot make " + out.string() + ": " + error.message());

    const std::string game = GameProgram(set);
    std::vector<std::string> dosPrograms;
    for (const std::string& program : {game, std::string(VIEWER_PROGRAM)})
        if (!program.empty() && InThePage(set, program).route == ROUTE_DOS) dosPrograms.push_back(program);

    for (const auto& name : pageFiles)
        if (!Copy(page / name, out / name, problem)) return Fail(EXIT_USAGE, problem);
    std::string licences, part;
    if (!ReadWholeFile((page / LICENSES).string(), SIZE_MAX, licences, problem)) return Fail(EXIT_USAGE, problem);
    if (!dosPrograms.empty()) {
        const fs::path emulator = page / EMULATOR_FOLDER;
        std::vector<std::string> emulatorFiles = FileNames(emulator, problem);
        if (!problem.empty() || emulatorFiles.empty())
            return Fail(EXIT_USAGE, "the web edition at " + page.string() + " has no DOS emulator (" + EMULATOR_FOLDER + "/)");
        fs::create_directories(out / EMULATOR_FOLDER, error);
        if (error) return Fail(EXIT_USAGE, "cannot make " + (out / EMULATOR_FOLDER).string() + ": " + error.message());
        for (const auto& name : emulatorFiles) {
            if (name == LICENSES) continue;
            if (!Copy(emulator / name, out / EMULATOR_FOLDER / name, problem)) return Fail(EXIT_USAGE, problem);
        }
        if (!ReadWholeFile((emulator / LICENSES).string(), SIZE_MAX, part, problem)) return Fail(EXIT_USAGE, problem);
        licences += "\n" + part;
    }
    if (!WriteWholeFile((out / LICENSES).string(), licences, problem)) return Fail(EXIT_USAGE, problem);

    std::string list;
    for (const auto& name : setFiles) {
        if (!Copy(set / name, out / name, problem)) return Fail(EXIT_USAGE, problem);
        list += name + "\n";
    }
    if (!WriteWholeFile((out / SET_FILE_LIST).string(), list, problem)) return Fail(EXIT_USAGE, problem);

    std::cout << "shltool: " << out.string() << " holds the page and the " << setFiles.size() << " files of "
              << set.string();
    if (dosPrograms.empty()) {
        std::cout << " (no DOS program: no emulator)";
    } else {
        std::cout << ", with the DOS emulator for";
        for (const auto& program : dosPrograms) std::cout << " " << program;
    }
    std::cout << "\nshltool: upload what " << out.string() << " holds to a folder of the web site; its index.html is the page\n";
    return EXIT_DONE;
}

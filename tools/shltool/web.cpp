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
#include "machine/program_kind.h"
#include "shell/launch_messages.h"
#include "shltool.h"
#include "web_site.h"

#ifndef SHLTOOL_WEB_INSTALLED
#error "SHLTOOL_WEB_INSTALLED must be set by the build: the web edition's folder relative to shltool's"
#endif

namespace fs = std::filesystem;

namespace {

const char* const HELP =
    "usage: shltool web [--ignore-problems] [--overwrite] [--url URL] SET OUTDIR\n"
    "Writes OUTDIR, a folder ready for any static web host, in which a browser shows the\n"
    "resource set SET with nothing installed: the web edition's page (index.html, its\n"
    "scripts, the shell compiled to WebAssembly, the VGA font), every file of SET (the\n"
    "programs built for the web beside it, NAME.EXE.mjs and NAME.EXE.wasm, among them),\n"
    "textshell-files.txt (the list of the set's files, drive C: of a DOS program), the DOS\n"
    "emulator (emulators/) only when the set's game or end-screen viewer is a DOS program,\n"
    "and LICENSES.txt. Upload OUTDIR's contents to a folder of the site; its index.html is\n"
    "the page.\n"
    "Beside them: each document the menu shows as a plain HTML page (documents/NAME.html,\n"
    "linked from index.html), the menu's screen as a preview card (card.png) and as the icons\n"
    "of the app manifest (icon-192.png, icon-512.png, manifest.webmanifest; these need the VGA\n"
    "font of render --png), and sw.js stamped with this publication, which keeps it for\n"
    "reading offline.\n"
    "  --url URL  where the folder will live (https://example.org/set/): the preview card's\n"
    "             address is written in full and sitemap.xml lists the pages\n"
    "SET is checked first, as shltool check does; a set with problems is refused, with\n"
    "check's report, unless --ignore-problems. OUTDIR must be missing or empty, unless\n"
    "--overwrite, which replaces the files of the same names in it and leaves the others.\n"
    "The web edition is looked for in SHLTOOL_WEB when that is set, in the web build folder\n"
    "when shltool runs from its build tree, else where cmake --install put it beside shltool.\n"
    "Exit status: 0 written; 1 SET has problems; 2 usage error, the web edition missing, or\n"
    "OUTDIR not empty or not writable.\n";

/// The web edition's files that the page needs whatever the set; and its emulator's folder.
constexpr const char* PAGE_MARKERS[] = {"index.html", "textshell.mjs", "textshell.wasm"};
constexpr const char* EMULATOR_FOLDER = WEB_EMULATOR_FOLDER;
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

/// True when the program the shell starts under name in set is a DOS program as the page
/// starts it: not one built for the web beside it, and a DOS program once a page's refusal
/// (ENOEXEC) has made a file of no known format a .COM image.
bool RunsInTheEmulator(const fs::path& set, const std::string& name) {
    FoundFile found = FindLikeTheShell(set.string(), name);
    if (found.path.empty()) return false;
    const std::string file = fs::path(found.path).filename().string();
    std::error_code error;
    if (fs::is_regular_file(set / (file + ".mjs"), error) && fs::is_regular_file(set / (file + ".wasm"), error))
        return false;
    ProgramFile program;
    if (!ReadProgram(found.path, program)) return false;
    ProgramKind kind = ClassifyProgram(program, 0);
    if (kind == PROGRAM_TRY_NATIVE) kind = ClassifyProgram(program, ENOEXEC);
    return kind == PROGRAM_DOS;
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

/// Takes "--url VALUE" out of args into url; false when it has no value or is not an http(s)
/// address. A url without its last '/' gets one: it names a folder.
bool TakeUrl(std::vector<std::string>& args, std::string& url) {
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--url") continue;
        if (i + 1 >= args.size()) return false;
        url = args[i + 1];
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
        const bool plain = url.find_first_of("?# \"<>") == std::string::npos;
        if (!web || !plain || url.find("//") + 2 >= url.size()) return false;
        if (url.back() != '/') url += '/';
        return true;
    }
    return true;
}

/// Writes what makes the published set part of the web: the documents as HTML, the sitemap,
/// the preview card and manifest, index.html's head, and last the offline worker's stamp.
bool WriteSiteFiles(WebSite& site, std::string& problem) {
    if (!ReadWebSite(site, problem) || !WriteDocumentPages(site, problem)) return false;
    std::string missing;
    site.card = WriteCardAndManifest(site, missing);
    if (!site.card)
        std::cerr << "shltool: note: no preview card, icons or app manifest: " << missing << "\n";
    return WriteIndexHead(site, problem) && WriteOfflineWorker(site, problem);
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
    std::string url;
    bool usable = TakeUrl(args, url) && args.size() == 2;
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
    std::set<std::string> taken{Lower(EMULATOR_FOLDER), Lower(LICENSES), Lower(SET_FILE_LIST), WEB_DOCUMENTS_FOLDER,
                                WEB_CARD_FILE, WEB_MANIFEST_FILE, WEB_SITEMAP_FILE};
    for (const WebIcon& icon : WEB_ICON_FILES) taken.insert(icon.file);
    for (const auto& name : pageFiles) taken.insert(Lower(name));
    for (const auto& name : setFiles)
        if (taken.count(Lower(name)) != 0)
            return Fail(EXIT_USAGE, (set / name).string() + " has the name of a file of the page: rename it");

    fs::create_directories(out, error);
    if (error) return Fail(EXIT_USAGE, "cannot make " + out.string() + ": " + error.message());

    const std::string game = GameProgram(set);
    std::vector<std::string> dosPrograms;
    for (const std::string& program : {game, std::string(VIEWER_PROGRAM)})
        if (!program.empty() && RunsInTheEmulator(set, program)) dosPrograms.push_back(program);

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
    WebSite site;
    site.set = set;
    site.out = out;
    site.url = url;
    if (!WriteSiteFiles(site, problem)) return Fail(EXIT_USAGE, problem);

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

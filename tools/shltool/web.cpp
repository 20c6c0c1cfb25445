// shltool web SET OUTDIR: a folder that any static web host serves as the resource set in a
// web page: the web edition's page, the set's files and the list of them, the DOS emulator
// when the set's game or viewer needs it, and the licences.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <system_error>
#include <vector>

#include "check.h"
#include "document_text.h"
#include "machine/launch_plan.h"
#include "machine/program_kind.h"
#include "publish_dir.h"
#include "screen_output.h"
#include "shell/launch_messages.h"
#include "shltool.h"
#include "web_publish.h"
#include "web_site.h"

#ifndef SHLTOOL_WEB_INSTALLED
#error "SHLTOOL_WEB_INSTALLED must be set by the build: the web edition's folder relative to shltool's"
#endif

namespace fs = std::filesystem;

namespace {

const char* const HELP =
    "usage: shltool web [--ignore-problems] [--overwrite] [--skip-outside-links] [--title TITLE]\n"
    "                   [--url URL] SET OUTDIR\n"
    "Writes OUTDIR, a folder ready for any static web host, in which a browser shows the\n"
    "resource set SET with nothing installed: the web edition's page (index.html, its\n"
    "scripts, the shell compiled to WebAssembly, the VGA font), every file of SET (the\n"
    "programs built for the web beside it, NAME.EXE.mjs and NAME.EXE.wasm, among them),\n"
    "textshell-files.txt (the list of the set's files, drive C: of a DOS program), the DOS\n"
    "emulator (emulators/) only when the set's game or end-screen viewer is a DOS program,\n"
    "and LICENSES.txt. Upload OUTDIR's contents to a folder of the site; its index.html is\n"
    "the page.\n"
    "The page's title and heading name the set: TITLE, else the game's name from NAME.SHL.\n"
    "Beside them: each document the menu shows as a plain HTML page (documents/NAME.html,\n"
    "linked from index.html), the menu's screen as a preview card (card.png) and as the icons\n"
    "of the app manifest (icon-192.png, icon-512.png, manifest.webmanifest; these need the VGA\n"
    "font of render --png), and sw.js stamped with this publication, which keeps it for\n"
    "reading offline.\n"
    "  --url URL  where the folder will live (https://example.org/set/): the preview card's\n"
    "             address is written in full and sitemap.xml lists the pages\n"
    "SET is checked first, as shltool check does; a set with problems is refused, with\n"
    "check's report, unless --ignore-problems. Only the set's own files are published, each\n"
    "readable by all (mode 0644): a link that leads outside SET is refused with its name, or\n"
    "left out with a note when --skip-outside-links; a file that your permissions do not let\n"
    "you read, and a name that the list cannot hold (a line end, a control character, a\n"
    "backslash, bytes that are not UTF-8), are refused. OUTDIR must be missing or empty,\n"
    "unless --overwrite, which replaces the entries of the same names in it (a link among\n"
    "them is replaced, never written through) and keeps the others. The new site is written\n"
    "into a folder beside OUTDIR, synced to the disk, and renamed into its place: OUTDIR\n"
    "holds either the old site or the whole new one, never part of it.\n"
    "The web edition is looked for in SHLTOOL_WEB when that is set, in the web build folder\n"
    "when shltool runs from its build tree, else where cmake --install put it beside shltool.\n"
    "Exit status: 0 written; 1 SET has problems; 2 usage error, the web edition missing, a\n"
    "file of SET refused, or OUTDIR not empty or not writable.\n";

/// The web edition's files that the page needs whatever the set; and its emulator's folder.
constexpr const char* PAGE_MARKERS[] = {"index.html", "textshell.mjs", "textshell.wasm"};
constexpr const char* EMULATOR_FOLDER = WEB_EMULATOR_FOLDER;
constexpr char LICENSES[] = "LICENSES.txt";
/// The list of the set's files, which the page reads for a DOS program's drive C: (HTTP has no
/// directory listing); the same name as the page's SET_FILE_LIST (sets.js).
constexpr char SET_FILE_LIST[] = "textshell-files.txt";

/// True when path lies within folder (both absolute and normal).
bool IsInside(const fs::path& path, const fs::path& folder) {
    auto mismatch = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return mismatch.first == folder.end();
}

bool IsWebEdition(const fs::path& folder) {
    std::error_code error;
    for (const char* marker : PAGE_MARKERS)
        if (!fs::is_regular_file(folder / marker, error)) return false;
    return true;
}

}  // namespace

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
    if (!buildDir.empty() && IsInside(exeDir, buildDir)) {
        tried = std::string(SHLTOOL_WEB_BUILD_PAGE) + " (the web build; cmake --preset web && cmake --build --preset web)";
        return IsWebEdition(SHLTOOL_WEB_BUILD_PAGE) ? fs::path(SHLTOOL_WEB_BUILD_PAGE) : fs::path();
    }
    const fs::path installed = (exeDir / SHLTOOL_WEB_INSTALLED).lexically_normal();
    tried = installed.string() + " (installed beside shltool)";
    return IsWebEdition(installed) ? installed : fs::path();
}

namespace {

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

/// The game's name as NAME.SHL holds it, or "" when the shell would make no program name of it.
std::string GameName(const fs::path& set) {
    FoundFile found = FindLikeTheShell(set.string(), "NAME.SHL");
    std::string name, error;
    if (found.path.empty() || !LoadResourceFile(found.path, name, error) || !CheckName(name).empty()) return {};
    return name;
}

/// The game's program name as the shell makes it from NAME.SHL, or "" when it makes none.
std::string GameProgram(const fs::path& set) {
    const std::string name = GameName(set);
    return name.empty() ? name : name + ".EXE";
}

/// Publishes a file of the web edition as relative.
bool Copy(const fs::path& from, PublishDir& site, const std::string& relative, std::string& error) {
    const int fd = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot read " + from.string() + ": " + std::strerror(errno);
        return false;
    }
    const bool copied = PublishCopy(site, relative, fd, from.string(), error);
    close(fd);
    return copied;
}

/// Takes "--title VALUE" out of args into title; false when it is there without a usable value.
bool TakeTitle(std::vector<std::string>& args, std::string& title) {
    for (auto it = args.begin(); it != args.end(); ++it) {
        if (*it != "--title") continue;
        if (it + 1 == args.end()) return false;
        title = *(it + 1);
        args.erase(it, it + 2);
        return !title.empty() && std::none_of(title.begin(), title.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
        });
    }
    return true;
}

/// Replaces the text between the first open (up to its '>') after marker and close.
bool ReplaceElementText(std::string& html, const std::string& marker, const std::string& close, const std::string& text) {
    const size_t at = html.find(marker);
    const size_t from = at == std::string::npos ? at : html.find('>', at);
    const size_t to = from == std::string::npos ? from : html.find(close, from);
    if (to == std::string::npos) return false;
    html.replace(from + 1, to - from - 1, text);
    return true;
}

/// Names the set in the page's HTML: its <title> and its heading.
bool TitleHtml(std::string& html, const std::string& title, std::string& problem) {
    const std::string text = HtmlEscaped(title);
    if (!ReplaceElementText(html, "<title", "</title>", text) || !ReplaceElementText(html, "id=\"set-title\"", "</h1>", text)) {
        problem = "the page's index.html has no <title> or no heading id=\"set-title\" to name the set in";
        return false;
    }
    return true;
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
/// the preview card and manifest, index.html's head, and last the offline worker's stamp (only
/// where the page is the set's own: a collection's sets share theirs).
bool WriteSiteFiles(WebSite& site, bool offline, std::string& problem) {
    if (!ReadWebSite(site, problem) || !WriteDocumentPages(site, problem)) return false;
    std::string missing;
    site.card = WriteCardAndManifest(site, missing);
    if (!site.card)
        std::cerr << "shltool: note: no preview card, icons or app manifest: " << missing << "\n";
    return WriteIndexHead(site, problem) && (!offline || WriteOfflineWorker(site, problem));
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// A name as a message shows it: a control character as \xHH, so that it cannot break the line.
std::string Shown(const std::string& name) {
    std::string shown;
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        shown += c < 0x20 || c == 0x7F ? std::string(hex) : std::string(1, ch);
    }
    return shown;
}

/// What in name the list of the set's files cannot hold, or "": the page reads the list as
/// UTF-8, a name a line, and takes only a plain name of the folder (sets.js).
std::string ListCannotHold(const std::string& name) {
    for (char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\n') return "a line feed";
        if (c == '\r') return "a carriage return";
        if (c < 0x20 || c == 0x7F) return "a control character";
        if (c == '\\') return "a backslash";
    }
    return IsUtf8(name) ? "" : "bytes that are not UTF-8";
}

/// True when the permissions let the publisher read a file: its owner's, group's or others'
/// bits as they apply to the publisher, whatever more a privileged publisher (root) may read.
bool PublisherMayRead(const struct stat& st) {
    if (st.st_uid == geteuid()) return (st.st_mode & S_IRUSR) != 0;
    std::vector<gid_t> groups(static_cast<size_t>(std::max(0, getgroups(0, nullptr))) + 1);
    groups.resize(static_cast<size_t>(std::max(0, getgroups(static_cast<int>(groups.size()), groups.data()))));
    groups.push_back(getegid());
    if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end()) return (st.st_mode & S_IRGRP) != 0;
    return (st.st_mode & S_IROTH) != 0;
}

/// A file of the set to publish: its name there, and the file that is read (for a link, the
/// file of the set it leads to), as it was when listed.
struct SetFile {
    std::string name;
    fs::path from;
    struct stat listed;
};

/// The regular files of the set's folder, and those its links lead to within the folder. A
/// link that leads outside is refused (false, with its name in error), or, with skipOutside,
/// left out with a note; so is a file the publisher may not read, and a name the list cannot
/// hold. Folders, devices, FIFOs and links that lead to none of these are not files of the set;
/// a link that leads to nothing is left out with a note.
bool ListSetFiles(const fs::path& set, bool skipOutside, std::vector<SetFile>& files,
                  std::vector<std::string>& notes, std::string& error) {
    std::error_code code;
    const fs::path root = fs::canonical(set, code);
    if (code) {
        error = "cannot publish " + set.string() + ": " + code.message();
        return false;
    }
    std::vector<std::string> names;
    for (fs::directory_iterator it(set, code), end; !code && it != end; it.increment(code))
        names.push_back(it->path().filename().string());
    if (code) {
        error = "cannot list " + set.string() + ": " + code.message();
        return false;
    }
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        const fs::path entry = set / name;
        SetFile file{name, entry, {}};
        if (lstat(entry.c_str(), &file.listed) != 0) continue;  // gone since listed
        if (S_ISLNK(file.listed.st_mode)) {
            const fs::path leads = fs::canonical(entry, code);
            if (code) {
                notes.push_back("left out " + Shown(entry.string()) + ": a link that leads to no file");
                continue;
            }
            if (!IsInside(leads, root)) {
                const std::string why = Shown(entry.string()) + " is a link that leads outside the set's folder";
                if (!skipOutside) {
                    error = why + ": only the set's own files are published; put the file itself in the set, or "
                                  "leave such links out with --skip-outside-links";
                    return false;
                }
                notes.push_back("left out " + why);
                continue;
            }
            file.from = leads;
            if (stat(file.from.c_str(), &file.listed) != 0) continue;  // gone since
        }
        if (!S_ISREG(file.listed.st_mode)) continue;
        if (const std::string what = ListCannotHold(name); !what.empty()) {
            error = Shown(entry.string()) + ": its name holds " + what +
                    ", which the list of the set's files cannot hold: rename it";
            return false;
        }
        if (!PublisherMayRead(file.listed)) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(file.listed.st_mode & 07777));
            error = Shown(entry.string()) + ": its permissions (" + mode +
                    ") do not let you read it, so it is not published readable by all: make it readable, or take "
                    "it out of the set";
            return false;
        }
        files.push_back(std::move(file));
    }
    return true;
}

/// Publishes a set's file as listed: read never through a link, and only the same file.
bool CopySetFile(const SetFile& file, PublishDir& site, std::string& error) {
    const int fd = open(file.from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat now;
    if (fd < 0 || fstat(fd, &now) != 0) {
        error = "cannot read " + Shown(file.from.string()) + ": " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return false;
    }
    bool copied = false;
    if (now.st_dev != file.listed.st_dev || now.st_ino != file.listed.st_ino || !S_ISREG(now.st_mode))
        error = Shown(file.from.string()) + " changed while it was published: publish again";
    else
        copied = PublishCopy(site, file.name, fd, Shown(file.from.string()), error);
    close(fd);
    return copied;
}

/// Removes the new site unless it was put in place, on every way out of the command.
struct AbandonUnlessCommitted {
    PublishDir& site;
    ~AbandonUnlessCommitted() { PublishAbandon(site); }
};

}  // namespace

int CommandWeb(const std::vector<std::string>& given) {
    std::vector<std::string> args = given;
    PublishOptions options;
    const bool ignoreProblems = TakeFlag(args, "--ignore-problems");
    options.overwrite = TakeFlag(args, "--overwrite");
    options.skipOutsideLinks = TakeFlag(args, "--skip-outside-links");
    bool usable = TakeTitle(args, options.title) && TakeUrl(args, options.url) && args.size() == 2;
    for (const auto& a : args) usable = usable && !a.empty() && a[0] != '-';
    if (int code = HelpOrUsage(given, HELP, usable); code != COMMAND_RUNS) return code;
    const fs::path set = args[0], out = args[1];

    std::error_code error;
    if (!fs::is_directory(set, error)) return Fail(EXIT_USAGE, "cannot publish " + set.string() + ": not a directory");
    std::string tried;
    const fs::path page = FindWebEdition(tried);
    if (page.empty()) return Fail(EXIT_USAGE, "the web edition is not at " + tried);

    // The set as check sees it; its report goes out either way, so that the publisher sees it.
    int checked = CheckForWeb(set);
    if (checked == EXIT_USAGE) return checked;
    if (checked != EXIT_DONE && !ignoreProblems)
        return Fail(EXIT_BAD_INPUT, set.string() + " has the problems above: mend them, or publish it anyway with --ignore-problems");

    if (fs::exists(out, error) || fs::is_symlink(out, error)) {
        if (!fs::is_directory(out, error)) return Fail(EXIT_USAGE, out.string() + " is not a directory");
        if (fs::equivalent(out, set, error)) return Fail(EXIT_USAGE, "OUTDIR is the set's own folder: publish it into another");
        if (!fs::is_empty(out, error) && !options.overwrite)
            return Fail(EXIT_USAGE, out.string() + " is not empty: choose an empty folder, or replace its files with --overwrite");
    }
    return PublishSet(set, out, page, "", options);
}

int CheckForWeb(const fs::path& set) {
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
    return checked;
}

std::vector<std::string> EmulatedPrograms(const fs::path& set) {
    std::vector<std::string> dosPrograms;
    for (const std::string& program : {GameProgram(set), std::string(VIEWER_PROGRAM)})
        if (!program.empty() && InThePage(set, program).route == ROUTE_DOS) dosPrograms.push_back(program);
    return dosPrograms;
}

namespace {

/// The page's files but index.html (which its publisher writes), the emulator when
/// withEmulator, and the licences, into site.
bool PublishPageFiles(PublishDir& site, const fs::path& page, bool withEmulator, std::string& problem) {
    std::vector<std::string> pageFiles = FileNames(page, problem);
    if (!problem.empty()) return false;
    for (const auto& name : pageFiles)
        if (name != LICENSES && name != "index.html" && !Copy(page / name, site, name, problem)) return false;
    std::string licences, part;
    if (!ReadWholeFile((page / LICENSES).string(), SIZE_MAX, licences, problem)) return false;
    if (withEmulator) {
        const fs::path emulator = page / EMULATOR_FOLDER;
        std::vector<std::string> emulatorFiles = FileNames(emulator, problem);
        if (!problem.empty() || emulatorFiles.empty()) {
            problem = "the web edition at " + page.string() + " has no DOS emulator (" + EMULATOR_FOLDER + "/)";
            return false;
        }
        if (!PublishFolder(site, EMULATOR_FOLDER, problem)) return false;
        for (const auto& name : emulatorFiles) {
            if (name == LICENSES) continue;
            if (!Copy(emulator / name, site, std::string(EMULATOR_FOLDER) + "/" + name, problem)) return false;
        }
        if (!ReadWholeFile((emulator / LICENSES).string(), SIZE_MAX, part, problem)) return false;
        licences += "\n" + part;
    }
    return PublishFile(site, LICENSES, licences, problem);
}

}  // namespace

int PublishPage(const fs::path& page, const fs::path& out, bool withEmulator) {
    std::string problem, html;
    PublishDir site;
    AbandonUnlessCommitted abandon{site};
    if (!PublishBegin(out.string(), true, site, problem) || !PublishPageFiles(site, page, withEmulator, problem) ||
        !ReadWholeFile((page / "index.html").string(), SIZE_MAX, html, problem) ||
        !PublishFile(site, "index.html", html, problem) || !PublishCommit(site, problem))
        return Fail(EXIT_USAGE, problem);
    return EXIT_DONE;
}

int PublishSet(const fs::path& set, const fs::path& out, const fs::path& page, const std::string& pageAddress,
               const PublishOptions& options) {
    std::string problem;
    std::vector<SetFile> setFiles;
    std::vector<std::string> notes;
    if (!ListSetFiles(set, options.skipOutsideLinks, setFiles, notes, problem)) return Fail(EXIT_USAGE, problem);
    std::vector<std::string> pageFiles = FileNames(page, problem);
    if (!problem.empty()) return Fail(EXIT_USAGE, problem);
    std::erase(pageFiles, std::string(LICENSES));

    // The page's names are the page's: a set's file of the same name (as a web server on a
    // case-blind disk would take it) would replace a part of the page.
    std::set<std::string> taken{Lower(EMULATOR_FOLDER), Lower(LICENSES), Lower(SET_FILE_LIST), WEB_DOCUMENTS_FOLDER,
                                WEB_CARD_FILE, WEB_MANIFEST_FILE, WEB_SITEMAP_FILE};
    for (const WebIcon& icon : WEB_ICON_FILES) taken.insert(icon.file);
    for (const auto& name : pageFiles) taken.insert(Lower(name));
    for (const auto& file : setFiles)
        if (taken.count(Lower(file.name)) != 0)
            return Fail(EXIT_USAGE, (set / file.name).string() + " has the name of a file of the page: rename it");

    const std::vector<std::string> dosPrograms = EmulatedPrograms(set);
    std::string html;
    if (!pageAddress.empty()) {
        if (!SharedPageIndex(page, pageAddress, html, problem)) return Fail(EXIT_USAGE, problem);
    } else if (!ReadWholeFile((page / "index.html").string(), SIZE_MAX, html, problem)) {
        return Fail(EXIT_USAGE, problem);
    }
    // The set's name: the title given, else the game's name from NAME.SHL (else what the site
    // files find).
    const std::string shown = options.title.empty() ? GameName(set) : options.title;
    if (!shown.empty() && !TitleHtml(html, shown, problem)) return Fail(EXIT_USAGE, problem);

    PublishDir site;
    AbandonUnlessCommitted abandon{site};
    if (!PublishBegin(out.string(), options.overwrite, site, problem) || !PublishFile(site, "index.html", html, problem) ||
        (pageAddress.empty() && !PublishPageFiles(site, page, !dosPrograms.empty(), problem)))
        return Fail(EXIT_USAGE, problem);

    std::string list;
    for (const auto& file : setFiles) {
        if (!CopySetFile(file, site, problem)) return Fail(EXIT_USAGE, problem);
        list += file.name + "\n";
    }
    if (!PublishFile(site, SET_FILE_LIST, list, problem)) return Fail(EXIT_USAGE, problem);
    WebSite web;
    web.set = set;
    web.out = site.staging;
    web.publication = &site;
    web.url = options.url;
    web.name = shown;
    if (!WriteSiteFiles(web, pageAddress.empty(), problem) || !PublishCommit(site, problem)) return Fail(EXIT_USAGE, problem);

    for (const auto& note : notes) std::cerr << "shltool: note: " << note << "\n";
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

bool WriteSiteFile(const WebSite& site, const std::string& relative, const std::string& bytes, std::string& error) {
    // The publication's files are new ones: one written before (the page's index.html, its
    // worker) is replaced by a new file of the same name.
    if (unlink((site.out / relative).c_str()) != 0 && errno != ENOENT) {
        error = "cannot replace " + (site.out / relative).string() + ": " + std::strerror(errno);
        return false;
    }
    return PublishFile(*site.publication, relative, bytes, error);
}

bool MakeSiteFolder(const WebSite& site, const std::string& relative, std::string& error) {
    return PublishFolder(*site.publication, relative, error);
}

// shltool collection OUT SET...: many sets on one site, each published as shltool web publishes
// it into a folder of its own, sharing one copy of the page; a catalogue page with a card for
// each set and a search over the text of every document of every set.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <set>

#include "collection.h"
#include "machine/cp437.h"
#include "screen_output.h"
#include "shell/shell_data.h"
#include "shltool.h"
#include "web_publish.h"

namespace fs = std::filesystem;

namespace {

const char* const HELP =
    "usage: shltool collection [--title TITLE] [--ignore-problems] OUT SET [SET...]\n"
    "Writes OUT, a folder ready for any static web host, with many resource sets: each SET\n"
    "published as shltool web publishes it, in a folder of OUT named after the set's folder\n"
    "(lower case, letters, digits, '.', '_' and '-'), all of them sharing one copy of the page\n"
    "(OUT/page/, with the DOS emulator only when a set needs it). OUT/index.html is the\n"
    "catalogue: a card for each set, with its title screen, its name and the first line of\n"
    "its menu, and a search over every page of every set's documents, which runs in the\n"
    "reader's browser on an index written here (OUT/catalogue/search/).\n"
    "A SET that is not a set (it has no MENU.SHL) but holds folders stands for the sets in it.\n"
    "Every set is checked first, as shltool web checks it; a set with problems is refused by\n"
    "name, and nothing is written, unless --ignore-problems, which leaves it out.\n"
    "Run again with more sets, OUT keeps the sets it has and adds the new ones; a set given\n"
    "again is published again only when its files have changed.\n"
    "  --title TITLE      the collection's name, at the head of the catalogue; kept for the\n"
    "                     next runs (at first \"Resource sets\")\n"
    "  --ignore-problems  leave out the sets with problems, and publish the others\n"
    "Exit status: 0 written; 1 a set has problems; 2 usage error, the web edition missing, or\n"
    "OUT not writable.\n";

// Used only when no --title is given and OUT holds no readable title.txt.
constexpr char DEFAULT_TITLE[] = "Resource sets";
/// The collection's record of its sets, one a line: folder, fingerprint, name, tab-separated.
constexpr char SETS_FILE[] = "sets.tsv";
/// The collection's title, kept for the runs that do not give one.
constexpr char TITLE_FILE[] = "title.txt";
/// The catalogue's own files, in the web edition's catalogue folder.
constexpr const char* CATALOGUE_FILES[] = {"catalogue.css", "catalogue.js", "search.js"};

/// A set given on the command line.
struct GivenSet {
    fs::path path;
    // SafeFolder of the set's name; a run refuses two sets that would share one.
    std::string folder;  ///< its folder in OUT
};

/// A set the collection holds: from an earlier run or this one.
struct KeptSet {
    // Sixteen lower-case hex digits from Fingerprint; a set whose new number equals this one is
    // not published again.
    std::string fingerprint;
    // SetName of the path the set was last published from, shown on its card.
    std::string name;
};

/// The folder's name made safe for an address and for a case-blind disk: accents dropped,
/// lower case, every run of other characters one '-'.
std::string SafeFolder(const std::string& name) {
    std::string safe;
    size_t i = 0;
    while (i < name.size()) {
        // NextUtf8 moves i past one whole character, so name[i - 1] below is that character's last
        // byte.
        const uint32_t folded = FoldForSearch(NextUtf8(name, i));
        const bool kept = (folded > 0 && folded < 0x80);
        // A character whose fold is not ASCII from 1 to 127 becomes '-', unless its last byte is
        // '.' or '_', which is kept as it is.
        const char c = kept ? static_cast<char>(folded) : name[i - 1] == '.' || name[i - 1] == '_' ? name[i - 1] : '-';
        // A '-' is dropped at the start and after another '-', so the result never begins with '-'
        // and never holds two in a row.
        if (c == '-' && (safe.empty() || safe.back() == '-')) continue;
        safe += c;
    }
    while (!safe.empty() && (safe.back() == '-' || safe.back() == '.')) safe.pop_back();
    while (!safe.empty() && (safe.front() == '.' || safe.front() == '-')) safe.erase(0, 1);
    if (safe.empty()) safe = "set";
    // Keeps a set out of the catalogue's folder and the shared page's folder: "page" becomes
    // "page-set".
    if (safe == CATALOGUE_FOLDER || safe == SHARED_PAGE_FOLDER) safe += "-set";
    return safe;
}

/// The set's files and the page they are published with, as one number: a set whose number
/// is unchanged need not be published again.
std::string Fingerprint(const fs::path& set, const fs::path& page, std::string& error) {
    // The 64-bit FNV-1a offset basis and prime, so the number is the same on every platform and
    // every run.
    uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](const std::string& bytes) {
        for (unsigned char c : bytes) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
        hash ^= 0xFF;  // an end, so that "ab" + "c" differs from "a" + "bc"
        hash *= 1099511628211ull;
    };
    std::string bytes;
    // The shared page's index.html is hashed too, so a new web edition makes every set be
    // published again.
    if (!ReadWholeFile((page / "index.html").string(), SIZE_MAX, bytes, error)) return {};
    add(bytes);
    std::vector<std::string> names;
    std::error_code code;
    // Only regular files directly in the set are hashed; folders inside it and their files do not
    // change the number.
    for (fs::directory_iterator it(set, code), end; !code && it != end; it.increment(code))
        if (it->is_regular_file()) names.push_back(it->path().filename().string());
    if (code) {
        error = "cannot list " + set.string() + ": " + code.message();
        return {};
    }
    // Sorted so that the number does not depend on the order in which the disk lists the files.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (!ReadWholeFile((set / name).string(), SIZE_MAX, bytes, error)) return {};
        // The name goes in before the bytes, so renaming a file changes the number even when its
        // content does not.
        add(name);
        add(bytes);
    }
    // Sixteen hex digits and the terminating NUL fit. On any failure the function returns an empty
    // string, which the caller takes as the error.
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

/// The sets the collection at out holds, by folder.
std::map<std::string, KeptSet> ReadKeptSets(const fs::path& out) {
    std::map<std::string, KeptSet> kept;
    std::string text, error;
    // A missing or unreadable record gives an empty map, so OUT is treated as holding no sets yet.
    if (!ReadWholeFile((out / CATALOGUE_FOLDER / SETS_FILE).string(), SIZE_MAX, text, error)) return kept;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        // A last line with no LF ends at the text's end; at then passes the end and the loop
        // stops.
        at = end + 1;
        const size_t tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        // A line with fewer than two tabs is skipped; the name is everything after the second tab.
        if (tab1 == std::string::npos || tab2 == std::string::npos) continue;
        const std::string folder = line.substr(0, tab1);
        // A folder not already in SafeFolder's form, or no longer in OUT, is dropped from the
        // record; for a repeated folder the later line wins.
        if (folder != SafeFolder(folder) || !fs::is_directory(out / folder)) continue;
        kept[folder] = {line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)};
    }
    return kept;
}

/// Writes the record of the sets the collection holds.
bool WriteRecord(const fs::path& out, const std::map<std::string, KeptSet>& kept, std::string& error) {
    std::string record;
    // The map runs in folder order, so the record is always written sorted by folder.
    for (const auto& [folder, set] : kept) record += folder + "\t" + set.fingerprint + "\t" + set.name + "\n";
    return WriteWholeFile((out / CATALOGUE_FOLDER / SETS_FILE).string(), record, error);
}

bool IsSet(const fs::path& folder) {
    // A folder is a set when the shell's own lookup finds its menu resource in it.
    return !FindLikeTheShell(folder.string(), RESOURCE_NAMES[RES_MENU]).path.empty();
}

/// The sets the arguments name: each a set, or a folder of sets.
std::vector<fs::path> SetsNamed(const std::vector<std::string>& args, std::string& error) {
    std::vector<fs::path> sets;
    for (const auto& arg : args) {
        // lexically_normal keeps a trailing separator, so "a/" still ends in an empty filename,
        // which SetName handles.
        const fs::path path = fs::path(arg).lexically_normal();
        std::error_code code;
        // A path that cannot be examined is reported just as one that is not a directory.
        if (!fs::is_directory(path, code)) {
            error = "cannot publish " + arg + ": not a directory";
            return {};
        }
        if (IsSet(path)) {
            sets.push_back(path);
            continue;
        }
        std::vector<fs::path> inside;
        // Only folders directly inside are looked at, and only those that are sets; one level, not
        // deeper.
        for (fs::directory_iterator it(path, code), end; !code && it != end; it.increment(code))
            if (it->is_directory() && IsSet(it->path())) inside.push_back(it->path());
        if (inside.empty()) {
            error = arg + " is neither a set (no MENU.SHL) nor a folder of sets";
            return {};
        }
        // Sorted so the sets of a folder are checked and published in the same order on every run.
        std::sort(inside.begin(), inside.end());
        sets.insert(sets.end(), inside.begin(), inside.end());
    }
    return sets;
}

/// The name a set is shown by: its folder's own name.
std::string SetName(const fs::path& set) {
    // For "x/maps/" the filename is empty, so the parent's filename "maps" is used.
    const fs::path name = (set.filename().empty() ? set.parent_path() : set).filename();
    // For "." or "..", the name is the last part of the absolute, normalized path.
    return name.empty() || name == "." || name == ".." ? fs::absolute(set).lexically_normal().filename().string()
                                                       : name.string();
}

std::string FirstLine(const std::vector<PageText>& pages) {
    for (const PageText& page : pages)
        for (const auto& line : page.lines) {
            // Lines that are empty or all spaces are passed over; leading spaces are trimmed and
            // trailing ones kept.
            const size_t start = line.find_first_not_of(' ');
            if (start != std::string::npos) return line.substr(start);
        }
    // Empty when no page has a line with anything but spaces.
    return {};
}

}  // namespace

int CommandCollection(const std::vector<std::string>& given) {
    std::vector<std::string> args;
    std::string title;
    bool ignoreProblems = false, usable = true;
    for (size_t i = 0; i < given.size(); ++i) {
        // A "--title" given last, with no value, falls to the else branch and is unusable because
        // it starts with '-'.
        if (given[i] == "--title" && i + 1 < given.size()) {
            title = given[++i];
            usable = usable && !title.empty();
        } else if (given[i] == "--ignore-problems") {
            ignoreProblems = true;
        } else {
            // Any other argument starting with '-', and any empty one, makes the command line
            // unusable.
            usable = usable && !given[i].empty() && given[i][0] != '-';
            args.push_back(given[i]);
        }
    }
    // OUT and at least one SET.
    usable = usable && args.size() >= 2;
    // HelpOrUsage returns COMMAND_RUNS only when the command should go on; otherwise its code is
    // the exit status.
    if (int code = HelpOrUsage(given, HELP, usable); code != COMMAND_RUNS) return code;
    const fs::path out = args[0];
    std::string problem;
    const std::vector<fs::path> named = SetsNamed(std::vector<std::string>(args.begin() + 1, args.end()), problem);
    // One bad SET stops the run before anything is looked up or written.
    if (!problem.empty()) return Fail(EXIT_USAGE, problem);
    std::string tried;
    const fs::path page = FindWebEdition(tried);
    if (page.empty()) return Fail(EXIT_USAGE, "the web edition is not at " + tried);
    // Checked up front so that a web edition without them fails before any set is published.
    for (const char* file : CATALOGUE_FILES)
        if (!fs::is_regular_file(page / CATALOGUE_FOLDER / file))
            return Fail(EXIT_USAGE, "the web edition at " + page.string() + " has no " + CATALOGUE_FOLDER + "/" + file);
    std::error_code code;
    if (fs::exists(out, code) && !fs::is_directory(out, code)) return Fail(EXIT_USAGE, out.string() + " is not a directory");
    // Only a collection's own folders are ever replaced: OUT is empty, or a collection.
    const bool collection = fs::is_regular_file(out / CATALOGUE_FOLDER / SETS_FILE, code);
    // A non-empty OUT without the record is refused, so no stranger's folder is ever removed by
    // remove_all below.
    if (fs::is_directory(out, code) && !fs::is_empty(out, code) && !collection)
        return Fail(EXIT_USAGE, out.string() + " is neither empty nor a collection: choose an empty folder");
    const std::map<std::string, KeptSet> before = ReadKeptSets(out);

    // Each set's folder in OUT: two sets of one run may not share one.
    std::vector<GivenSet> sets;
    std::map<std::string, fs::path> byFolder;
    for (const fs::path& path : named) {
        const std::string folder = SafeFolder(SetName(path));
        // Two SET arguments such as "x/maps" and "y/maps" both map to "maps" and are refused here.
        if (auto [at, added] = byFolder.emplace(folder, path); !added)
            return Fail(EXIT_USAGE, at->second.string() + " and " + path.string() + " would both be published as " +
                                        folder + "/: rename one of the folders");
        // A folder of OUT that the record does not list is never replaced.
        if (before.count(folder) == 0 && fs::exists(out / folder, code))
            return Fail(EXIT_USAGE, (out / folder).string() + " is there already, and is not a set of the collection: " +
                                        "rename " + path.string() + " or move that folder away");
        sets.push_back({path, folder});
    }

    // Every set checked before anything is written.
    std::vector<std::string> refused;
    std::vector<GivenSet> good;
    for (const GivenSet& set : sets) {
        const int checked = CheckForWeb(set.path);
        if (checked == EXIT_DONE) good.push_back(set);
        else refused.push_back(set.path.string());
    }
    // Nothing has been written yet, so refusing here leaves OUT as it was.
    if (!refused.empty() && !ignoreProblems) {
        std::string names;
        for (const auto& name : refused) names += (names.empty() ? "" : ", ") + name;
        return Fail(EXIT_BAD_INPUT, "refused, with the problems above: " + names +
                                        " (mend them, or leave them out with --ignore-problems)");
    }

    // With every given set refused but sets kept from earlier runs, the catalogue is still
    // rebuilt.
    if (good.empty() && before.empty()) return Fail(EXIT_BAD_INPUT, "no set is left to publish");
    std::map<std::string, KeptSet> kept = before;
    // title.txt is read only when no --title was given; if it cannot be read, the default is used.
    if (title.empty() && !ReadWholeFile((out / CATALOGUE_FOLDER / TITLE_FILE).string(), SIZE_MAX, title, problem))
        title = DEFAULT_TITLE;
    // A failed read of title.txt is not an error, so its message must not linger in problem.
    problem.clear();
    bool needsEmulator = false;
    // Kept sets are checked in their published folders in OUT, so the shared page keeps the
    // emulator for them.
    for (const auto& [folder, set] : kept) needsEmulator = needsEmulator || !EmulatedPrograms(out / folder).empty();
    for (const GivenSet& set : good) needsEmulator = needsEmulator || !EmulatedPrograms(set.path).empty();
    fs::create_directories(out / SHARED_PAGE_FOLDER, code);
    fs::create_directories(out / CATALOGUE_FOLDER / CARDS_FOLDER, code);
    if (code) return Fail(EXIT_USAGE, "cannot make " + out.string() + ": " + code.message());
    // The shared page is published again on every run, even when no set has changed.
    if (int written = PublishPage(page, out / SHARED_PAGE_FOLDER, needsEmulator); written != EXIT_DONE) return written;

    VgaFont font;
    if (!LoadVgaFont(VgaFontPath(), font, problem)) return Fail(EXIT_USAGE, problem);
    int published = 0, unchanged = 0;
    // Each set is one folder below OUT, so this relative address reaches OUT/page/ from its page.
    const std::string pageAddress = std::string("../") + SHARED_PAGE_FOLDER + "/";
    for (const GivenSet& set : good) {
        const std::string fingerprint = Fingerprint(set.path, page, problem);
        if (fingerprint.empty()) return Fail(EXIT_USAGE, problem);
        const fs::path folder = out / set.folder;
        const fs::path card = out / CATALOGUE_FOLDER / CARDS_FOLDER / (set.folder + ".png");
        // Skipped only when the number matches and the card file is still there; the kept entry is
        // left as it was.
        if (auto it = kept.find(set.folder); it != kept.end() && it->second.fingerprint == fingerprint &&
                                             fs::is_regular_file(card)) {
            ++unchanged;
            continue;
        }
        // The old folder and record entry go first, so a failure below cannot leave a stale set
        // recorded.
        fs::remove_all(folder, code);
        kept.erase(set.folder);
        // A set that cannot be published leaves nothing behind; those before it stay recorded,
        // so that the next run knows their folders.
        auto abandon = [&](int failed) {
            fs::remove_all(folder, code);
            fs::remove(card, code);
            std::string unused;
            // The write's own error is ignored: the failure code is already chosen.
            WriteRecord(out, kept, unused);
            return failed;
        };
        if (int written = PublishSet(set.path, folder, page, pageAddress); written != EXIT_DONE) return abandon(written);
        ScreenImage screen{};
        if (!TitleScreen(folder, screen))
            return abandon(Fail(EXIT_BAD_INPUT, set.path.string() + ": the shell shows no menu"));
        const std::string png = ScreenThumbnailPng(screen, font, problem);
        if (png.empty() || !WriteWholeFile(card.string(), png, problem)) return abandon(Fail(EXIT_USAGE, problem));
        // Recorded only after the folder and its card are both written.
        kept[set.folder] = {fingerprint, SetName(set.path)};
        ++published;
    }

    // The catalogue and the index, of every set the collection holds.
    std::vector<CollectedSet> collected;
    for (const auto& [folder, set] : kept) {
        // Every kept set, unchanged ones too, is read back from its published folder, so the index
        // covers the whole collection.
        CollectedSet entry{folder, set.name, "", SetPages(out / folder)};
        entry.firstLine = FirstLine(entry.pages);
        collected.push_back(std::move(entry));
    }
    SearchLayout layout;
    // The index is rebuilt whole on each run from collected.
    if (!WriteSearchIndex(out / CATALOGUE_FOLDER / SEARCH_FOLDER, collected, layout, problem)) return Fail(EXIT_USAGE, problem);
    for (const char* file : CATALOGUE_FILES) {
        std::string bytes;
        if (!ReadWholeFile((page / CATALOGUE_FOLDER / file).string(), SIZE_MAX, bytes, problem) ||
            !WriteWholeFile((out / CATALOGUE_FOLDER / file).string(), bytes, problem))
            return Fail(EXIT_USAGE, problem);
    }
    // The record is written after the index, so it is the last thing written before index.html;
    // the title is stored so a later run without --title keeps it.
    if (!WriteRecord(out, kept, problem) ||
        !WriteWholeFile((out / CATALOGUE_FOLDER / TITLE_FILE).string(), title, problem) ||
        !WriteWholeFile((out / "index.html").string(), CatalogueHtml(title, collected, layout), problem))
        return Fail(EXIT_USAGE, problem);

    // collected counts every set the collection holds, not only those given in this run.
    std::cout << "shltool: " << out.string() << " holds " << collected.size() << (collected.size() == 1 ? " set" : " sets")
              << " (" << published << " published now, " << unchanged << " unchanged), " << layout.pages
              << " pages in the search" << (needsEmulator ? ", and the DOS emulator" : "") << "\n";
    for (const auto& name : refused) std::cout << "shltool: left out, with the problems above: " << name << "\n";
    std::cout << "shltool: upload what " << out.string() << " holds to a web site; its index.html is the catalogue\n";
    return EXIT_DONE;
}

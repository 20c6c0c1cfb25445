// shltool web: a folder for a web host holding the page, the set, the list of its files, the
// licences, and the DOS emulator exactly when the set's game or viewer is a DOS program; a
// faulty set, a non-empty folder and names the page needs are refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "shltool_run.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

/// A DOS .EXE: an "MZ" header without a newer header, and some code.
const std::string DOS_EXE = std::string("MZ") + std::string(62, '\0') + std::string(100, '\x90');
/// A file of no known format, small enough to be a .COM image.
const std::string COM_IMAGE = "\xb4\x4c\xcd\x21";

const std::string INDEX_HTML =
    "<!doctype html>\n<html>\n<head>\n<title>textshell</title>\n<link rel=\"icon\" href=\"data:,\">\n</head>\n"
    "<body>\n<h1 id=\"set-title\" class=\"hidden\">textshell</h1>\n<main>page</main>\n<footer>credits</footer>\n"
    "</body>\n</html>\n";
const std::string OFFLINE_WORKER = "const PUBLICATION = { version: 'unpublished', files: [] };\nconst CACHE = 1;\n";

/// True when a published index.html names the set title (HTML text) in its <title> and its heading.
bool NamesTheSet(const std::string& html, const std::string& title) {
    return html.find("<title>" + title + "</title>") != std::string::npos &&
           html.find("<h1 id=\"set-title\" class=\"hidden\">" + title + "</h1>") != std::string::npos;
}

const std::string BASE_LICENCES = "ours: MIT\nthe font: CC-BY-SA-4.0\n";
const std::string EMULATOR_LICENCES = "the emulator: GPL-2.0, source at ...\n";

class WebTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A web edition of its own: the test needs none built.
        fs::create_directories("web/emulators");
        for (const auto& [name, bytes] : PAGE) WriteFile("web/" + name, bytes);
        WriteFile("web/LICENSES.txt", BASE_LICENCES);
        for (const auto& [name, bytes] : EMULATOR) WriteFile("web/emulators/" + name, bytes);
        WriteFile("web/emulators/LICENSES.txt", EMULATOR_LICENCES);
        ToolRun made = Shltool("new set --game GAME");
        ASSERT_EQ(made.status, 0) << made.err;
        // shltool new's stand-ins are shell scripts, which no page can run: builds for the web
        // stand beside them.
        for (const char* program : {"GAME.EXE", "LOADSCN.EXE"}) BuildForWeb(program, true);
    }

    static void BuildForWeb(const std::string& program, bool built) {
        for (const char* suffix : {".mjs", ".wasm"}) {
            if (built) WriteFile("set/" + program + suffix, suffix);
            else fs::remove("set/" + program + suffix);
        }
    }

    /// shltool web with the test's web edition; before, shell commands to run first.
    ToolRun Web(const std::string& args, const std::string& before = "") {
        return Shltool("web " + args, before + " SHLTOOL_WEB=web");
    }

    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    const std::map<std::string, std::string> PAGE{
        {"index.html", INDEX_HTML}, {"sw.js", OFFLINE_WORKER}, {"textshell.mjs", "module"},
        {"textshell.wasm", std::string("\0asm code", 9)}, {"vga9.ttf", "font"}};
    /// The page files that shltool web makes the set's own: the rest are copied as they are.
    const std::vector<std::string> STAMPED{"index.html", "sw.js"};
    const std::map<std::string, std::string> EMULATOR{{"emulators.js", "api"}, {"wdosbox.wasm", "dosbox"}};
    TempDir dir;
};

TEST_F(WebTest, PublishesThePageTheSetItsListAndTheLicences) {
    WriteFile("set/EXTRA.DAT", std::string("data\0\xff", 6));
    ToolRun run = Web("set out");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_NE(run.out.find("set: no problems"), std::string::npos) << run.out;  // check's report
    EXPECT_NE(run.out.find("no DOS program: no emulator"), std::string::npos) << run.out;

    std::vector<std::string> setNames = Names("set");
    std::string list;
    for (const auto& name : setNames) {
        EXPECT_EQ(ReadFile("out/" + name), ReadFile("set/" + name)) << name;
        list += name + "\n";
    }
    for (const auto& [name, bytes] : PAGE) {
        if (std::find(STAMPED.begin(), STAMPED.end(), name) != STAMPED.end()) continue;
        EXPECT_EQ(ReadFile("out/" + name), bytes) << name;
    }
    EXPECT_TRUE(NamesTheSet(ReadFile("out/index.html"), "GAME"));  // named for the game of NAME.SHL
    EXPECT_EQ(ReadFile("out/textshell-files.txt"), list);
    EXPECT_EQ(ReadFile("out/LICENSES.txt"), BASE_LICENCES);
    EXPECT_FALSE(fs::exists("out/emulators"));

    std::vector<std::string> expected = setNames;
    for (const auto& [name, bytes] : PAGE) expected.push_back(name);
    expected.insert(expected.end(), {"LICENSES.txt", "textshell-files.txt", "documents", "card.png", "icon-192.png",
                                     "icon-512.png", "manifest.webmanifest"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names("out"), expected);
}

struct ProgramsCase {
    const char* what;
    std::string game;      ///< GAME.EXE's bytes; empty: the stand-in that shltool new made
    std::string viewer;    ///< LOADSCN.EXE's bytes; empty: the stand-in
    bool gameBuiltForWeb;  ///< GAME.EXE.mjs and GAME.EXE.wasm beside it
    std::string names;     ///< the DOS programs that bring the emulator; empty: none
};

class WebPrograms : public WebTest, public ::testing::WithParamInterface<ProgramsCase> {};

TEST_P(WebPrograms, BringTheEmulatorOnlyForADosProgram) {
    const ProgramsCase& c = GetParam();
    if (!c.game.empty()) {
        WriteFile("set/GAME.EXE", c.game);
        BuildForWeb("GAME.EXE", c.gameBuiltForWeb);
    }
    if (!c.viewer.empty()) {
        WriteFile("set/LOADSCN.EXE", c.viewer);
        BuildForWeb("LOADSCN.EXE", false);
    }
    ToolRun run = Web("set out");
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    if (c.names.empty()) {
        EXPECT_FALSE(fs::exists("out/emulators"));
        EXPECT_EQ(ReadFile("out/LICENSES.txt"), BASE_LICENCES);
        EXPECT_NE(run.out.find("no DOS program: no emulator"), std::string::npos) << run.out;
        return;
    }
    EXPECT_EQ(Names("out/emulators"), (std::vector<std::string>{"emulators.js", "wdosbox.wasm"}));
    for (const auto& [name, bytes] : EMULATOR) EXPECT_EQ(ReadFile("out/emulators/" + name), bytes) << name;
    EXPECT_EQ(ReadFile("out/LICENSES.txt"), BASE_LICENCES + "\n" + EMULATOR_LICENCES);
    EXPECT_NE(run.out.find("with the DOS emulator for " + c.names + "\n"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebPrograms,
    ::testing::Values(ProgramsCase{"native_programs", "", "", false, ""},
                      ProgramsCase{"dos_game", DOS_EXE, "", false, "GAME.EXE"},
                      ProgramsCase{"dos_viewer_only", "", DOS_EXE, false, "LOADSCN.EXE"},
                      ProgramsCase{"both_dos", DOS_EXE, DOS_EXE, false, "GAME.EXE LOADSCN.EXE"},
                      ProgramsCase{"com_image_game", COM_IMAGE, "", false, "GAME.EXE"},
                      ProgramsCase{"dos_game_built_for_the_web", DOS_EXE, "", true, ""}),
    [](const auto& param) { return std::string(param.param.what); });

// What a terminal runs and a page cannot: a Linux program with no build for the web beside it.
TEST_F(WebTest, RefusesAProgramThatNoPageCanStart) {
    BuildForWeb("GAME.EXE", false);
    ToolRun run = Web("set out");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("set: no problems"), std::string::npos) << run.out;  // a terminal runs it
    EXPECT_NE(run.out.find("set/GAME.EXE: neither a DOS program nor built for the web (GAME.EXE.mjs and "
                           "GAME.EXE.wasm beside it): the shell stops with \"SHELL ERROR : GAME.EXE cannot start "
                           "in a web page: it is neither a DOS program nor built for the web.\"\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("LOADSCN.EXE"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "shltool: set has the problems above: mend them, or publish it anyway with --ignore-problems\n");
    EXPECT_FALSE(fs::exists("out"));
    EXPECT_EQ(Web("--ignore-problems set out").status, 0);
}

TEST_F(WebTest, RefusesAFaultySetWithChecksReportUnlessToldToGoOn) {
    fs::remove("set/MENU.SHL");
    ToolRun run = Web("set out");
    EXPECT_EQ(run.status, 1);
    ToolRun check = Shltool("check set");
    EXPECT_EQ(run.out, check.out);  // check's own messages
    EXPECT_NE(run.out.find("set/MENU.SHL: missing"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "shltool: set has the problems above: mend them, or publish it anyway with --ignore-problems\n");
    EXPECT_FALSE(fs::exists("out"));

    run = Web("--ignore-problems set out");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(NamesTheSet(ReadFile("out/index.html"), "GAME"));
    EXPECT_FALSE(fs::exists("out/MENU.SHL"));
    // No menu: the set's name from NAME.SHL, and no screen for a card.
    EXPECT_NE(ReadFile("out/index.html").find("<title>GAME</title>"), std::string::npos);
    EXPECT_FALSE(fs::exists("out/card.png"));
    EXPECT_NE(run.err.find("no preview card"), std::string::npos) << run.err;
}

TEST_F(WebTest, NeverWritesIntoAFolderThatHoldsSomethingUnlessAsked) {
    fs::create_directories("out");
    WriteFile("out/index.html", "the site's own page");
    WriteFile("out/keep.txt", "kept");
    ToolRun run = Web("set out");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "shltool: out is not empty: choose an empty folder, or replace its files with --overwrite\n");
    EXPECT_EQ(Names("out"), (std::vector<std::string>{"index.html", "keep.txt"}));
    EXPECT_EQ(ReadFile("out/index.html"), "the site's own page");

    run = Web("--overwrite set out");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadFile("out/index.html").find("<main>page</main>"), std::string::npos);
    EXPECT_TRUE(NamesTheSet(ReadFile("out/index.html"), "GAME"));
    EXPECT_EQ(ReadFile("out/keep.txt"), "kept");

    // An empty folder is used as it is.
    fs::create_directories("empty");
    EXPECT_EQ(Web("set empty").status, 0);
}

struct RefusalCase {
    const char* what;
    std::string args;
    std::string env;      ///< instead of the test's web edition
    std::string setFile;  ///< a file put into the set first
    std::string error;    ///< standard error
};

class WebRefusals : public WebTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WebRefusals, SayWhyAndWriteNothing) {
    const RefusalCase& c = GetParam();
    if (!c.setFile.empty()) WriteFile("set/" + c.setFile, "x");
    fs::create_directories("nothing");
    ToolRun run = c.env.empty() ? Web(c.args) : Shltool("web " + c.args, c.env);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, c.error.size()), c.error);  // a usage error: the help after it
    EXPECT_FALSE(fs::exists("out"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebRefusals,
    ::testing::Values(
        RefusalCase{"no_web_edition", "set out", "SHLTOOL_WEB=nothing", "",
                    "shltool: the web edition is not at nothing (SHLTOOL_WEB)\n"},
        RefusalCase{"a_set_file_named_as_the_page", "set out", "", "INDEX.HTML",
                    "shltool: set/INDEX.HTML has the name of a file of the page: rename it\n"},
        RefusalCase{"a_set_file_named_as_the_list", "set out", "", "textshell-files.txt",
                    "shltool: set/textshell-files.txt has the name of a file of the page: rename it\n"},
        RefusalCase{"set_not_a_folder", "missing out", "", "", "shltool: cannot publish missing: not a directory\n"},
        RefusalCase{"a_set_file_named_as_the_card", "set out", "", "card.png",
                    "shltool: set/card.png has the name of a file of the page: rename it\n"},
        RefusalCase{"url_without_value", "set out --url", "", "", "usage: shltool web "},
        RefusalCase{"url_not_http", "--url ftp://example.org/ set out", "", "", "usage: shltool web "},
        RefusalCase{"url_without_host", "--url https:// set out", "", "", "usage: shltool web "},
        RefusalCase{"url_with_a_fragment", "--url https://example.org/#x set out", "", "", "usage: shltool web "},
        RefusalCase{"url_not_an_address", "--url example.org set out", "", "", "usage: shltool web "},
        RefusalCase{"one_argument", "set", "", "", "usage: shltool web "},
        // The page reads the list of the set's files as UTF-8, a plain name a line.
        RefusalCase{"a_name_with_a_line_feed", "set out", "", "EVIL\nindex.html",
                    "shltool: set/EVIL\\x0Aindex.html: its name holds a line feed, which the list of the set's files "
                    "cannot hold: rename it\n"},
        RefusalCase{"a_name_with_a_carriage_return", "set out", "", "A\rB",
                    "shltool: set/A\\x0DB: its name holds a carriage return, which the list of the set's files cannot "
                    "hold: rename it\n"},
        RefusalCase{"a_name_with_a_control_character", "set out", "", "A\x1b[2JB",
                    "shltool: set/A\\x1B[2JB: its name holds a control character, which the list of the set's files "
                    "cannot hold: rename it\n"},
        RefusalCase{"a_name_with_a_backslash", "set out", "", "A\\B",
                    "shltool: set/A\\B: its name holds a backslash, which the list of the set's files cannot hold: "
                    "rename it\n"},
        RefusalCase{"a_name_not_in_utf8", "set out", "", "caf\xe9.txt",
                    "shltool: set/caf\xe9.txt: its name holds bytes that are not UTF-8, which the list of the set's "
                    "files cannot hold: rename it\n"},
        RefusalCase{"a_title_without_its_text", "set out --title", "", "", "usage: shltool web "},
        RefusalCase{"an_empty_title", "--title '' set out", "", "", "usage: shltool web "},
        RefusalCase{"a_title_of_two_lines", "--title \"$(printf 'one\\ntwo')\" set out", "", "", "usage: shltool web "}),
    [](const auto& param) { return std::string(param.param.what); });

struct TitleCase {
    const char* what;
    std::string args;  ///< before SET OUTDIR
    std::string title;  ///< as the published index.html names the set
};

class WebTitles : public WebTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(WebTitles, NameTheSetInTheTitleAndTheHeading) {
    const TitleCase& c = GetParam();
    ToolRun run = Web(c.args + " set out");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(NamesTheSet(ReadFile("out/index.html"), c.title)) << ReadFile("out/index.html");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebTitles,
    ::testing::Values(TitleCase{"the_games_name", "", "GAME"},
                      TitleCase{"given", "--title 'Lantern Night'", "Lantern Night"},
                      TitleCase{"given_with_markup", "--title 'Tom & Jerry <3 \"the\" end'",
                                "Tom &amp; Jerry &lt;3 &quot;the&quot; end"},
                      TitleCase{"given_in_unicode", "--ignore-problems --title Ünïcode", "Ünïcode"}),
    [](const auto& param) { return std::string(param.param.what); });

/// The files a published page has the browser fetch with its own: the hrefs of its preloads.
std::vector<std::string> Preloads(const std::string& page) {
    std::vector<std::string> hrefs;
    const std::string link = "<link rel=\"preload\" href=\"";
    for (size_t at = page.find(link); at != std::string::npos; at = page.find(link, at)) {
        at += link.size();
        hrefs.push_back(page.substr(at, page.find('"', at) - at));
    }
    return hrefs;
}

struct PreloadCase {
    const char* what;
    const char* before;  ///< shell commands that change the set first
    std::vector<std::string> preloads;
};

class WebPreloads : public WebTest, public ::testing::WithParamInterface<PreloadCase> {};

TEST_P(WebPreloads, BringTheFilesOfTheFirstScreenWithThePage) {
    const PreloadCase& c = GetParam();
    ToolRun run = Web("--ignore-problems set out", c.before);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = ReadFile("out/index.html");
    EXPECT_EQ(Preloads(page), c.preloads) << page;
    for (const auto& name : c.preloads) EXPECT_TRUE(fs::is_regular_file("out/" + name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebPreloads,
    ::testing::Values(
        PreloadCase{"as_made", "",
                    {"BKGND.SHL", "MENU.SHL", "PRODUCTS.SHL", "INSTRUCT.SHL", "QUICK.SHL", "ORDER.SHL", "NAME.SHL"}},
        PreloadCase{"a_document_missing", "rm set/ORDER.SHL set/QUICK.SHL;",
                    {"BKGND.SHL", "MENU.SHL", "PRODUCTS.SHL", "INSTRUCT.SHL", "NAME.SHL"}},
        PreloadCase{"named_in_lower_case", "mv set/MENU.SHL set/menu.shl; mv set/NAME.SHL set/Name.Shl;",
                    {"BKGND.SHL", "menu.shl", "PRODUCTS.SHL", "INSTRUCT.SHL", "QUICK.SHL", "ORDER.SHL", "Name.Shl"}},
        PreloadCase{"no_documents_but_the_menu", "rm set/*.SHL; printf 'menu' > set/MENU.SHL;", {"MENU.SHL"}}),
    [](const auto& param) { return std::string(param.param.what); });

/// The content of the first meta element with the attribute, or "" when there is none.
std::string Meta(const std::string& page, const std::string& attribute) {
    const size_t at = page.find(attribute + "\" content=\"");
    if (at == std::string::npos) return "";
    const size_t start = at + attribute.size() + 11;
    return page.substr(start, page.find('"', start) - start);
}

struct AddressCase {
    const char* what;
    std::string flags;
    std::string card;     ///< og:image
    std::string sitemap;  ///< the first <loc> of sitemap.xml; empty: no sitemap
};

class WebAddresses : public WebTest, public ::testing::WithParamInterface<AddressCase> {};

// The page names its card, and lists its documents, at addresses that work where it is put.
TEST_P(WebAddresses, NameTheCardAndTheDocuments) {
    const AddressCase& c = GetParam();
    ToolRun run = Web(c.flags + "set out");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string page = ReadFile("out/index.html");
    EXPECT_EQ(Meta(page, "property=\"og:image"), c.card);
    EXPECT_EQ(Meta(page, "property=\"og:title"), "GAME");
    EXPECT_NE(Meta(page, "property=\"og:description"), "");
    EXPECT_EQ(page.find("href=\"data:,\""), std::string::npos) << "the page's own icon left";
    EXPECT_NE(page.find("<link rel=\"manifest\" href=\"manifest.webmanifest\">"), std::string::npos);
    // The documents the menu shows, for the page's addresses, and their HTML pages linked
    // visibly and for a browser without script, before the footer.
    EXPECT_NE(page.find("{\"name\":\"GAME\",\"documents\":[{\"address\":\"quick\",\"key\":\"1\",\"heading\":"
                        "\"QUICK START\",\"pages\":1},{\"address\":\"instruct\",\"key\":\"2\""),
              std::string::npos)
        << page;
    const size_t noscript = page.find("<noscript>"), footer = page.find("<footer>");
    ASSERT_NE(noscript, std::string::npos);
    EXPECT_LT(noscript, footer);
    EXPECT_NE(page.find("<a href=\"documents/instruct.html\">", noscript), std::string::npos);
    const std::string instruct = ReadFile("out/documents/instruct.html");
    EXPECT_NE(instruct.find("<h2 id=\"page-2-title\">Page 2 of 2</h2>"), std::string::npos) << instruct;
    EXPECT_NE(instruct.find("<a href=\"../index.html#instruct/2\">"), std::string::npos);
    if (c.sitemap.empty()) {
        EXPECT_FALSE(fs::exists("out/sitemap.xml"));
    } else {
        const std::string sitemap = ReadFile("out/sitemap.xml");
        EXPECT_NE(sitemap.find("<url><loc>" + c.sitemap + "</loc></url>\n<url><loc>" + c.sitemap +
                               "documents/quick.html</loc></url>"),
                  std::string::npos)
            << sitemap;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebAddresses,
    ::testing::Values(AddressCase{"relative", "", "card.png", ""},
                      AddressCase{"absolute", "--url https://example.org/game/ ", "https://example.org/game/card.png",
                                  "https://example.org/game/"},
                      AddressCase{"a_folder_without_its_slash", "--url http://example.org/lantern ",
                                  "http://example.org/lantern/card.png", "http://example.org/lantern/"}),
    [](const auto& param) { return std::string(param.param.what); });

/// The worker's stamp in a published folder: {version, files}.
std::pair<std::string, std::string> Stamp(const std::string& folder) {
    const std::string worker = ReadFile(folder + "/sw.js");
    const size_t version = worker.find("version: \"") + 10;
    const size_t files = worker.find("files: [") + 8;
    return {worker.substr(version, 16), worker.substr(files, worker.find(']', files) - files)};
}

// The offline cache's name changes with any byte of the publication and with nothing else; the
// emulator and the programs built for the web are kept only once used.
TEST_F(WebTest, StampsTheWorkerWithThePublication) {
    WriteFile("set/GAME.EXE", DOS_EXE);
    WriteFile("set/LOADSCN.EXE.mjs", "module");
    WriteFile("set/LOADSCN.EXE.wasm", "code");
    ASSERT_EQ(Web("set first").status, 0);
    ASSERT_EQ(Web("set again").status, 0);
    const auto [version, files] = Stamp("first");
    EXPECT_EQ(Stamp("again").first, version);
    EXPECT_EQ(ReadFile("first/sw.js").substr(ReadFile("first/sw.js").find(";\n")), ";\nconst CACHE = 1;\n");
    for (const char* kept : {"\"index.html\"", "\"QUICK.SHL\"", "\"GAME.EXE\"", "\"documents/quick.html\"", "\"card.png\""})
        EXPECT_NE(files.find(kept), std::string::npos) << kept << " in " << files;
    for (const char* later : {"emulators/", "LOADSCN.EXE.", "sw.js"})
        EXPECT_EQ(files.find(later), std::string::npos) << later << " in " << files;

    std::string quick = ReadFile("set/QUICK.SHL");
    quick[quick.size() / 2] ^= 0x01;
    WriteFile("set/QUICK.SHL", quick);
    ASSERT_EQ(Web("set changed").status, 0);
    EXPECT_NE(Stamp("changed").first, version);
    EXPECT_EQ(Stamp("changed").second, files);
}

TEST_F(WebTest, NeverPublishesASetIntoItself) {
    ToolRun run = Web("--overwrite set set");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "shltool: OUTDIR is the set's own folder: publish it into another\n");
    EXPECT_FALSE(fs::exists("set/index.html"));
}

// Only the set's own files are published: a link that leads outside the set's folder is
// refused with its name (or left out, when asked), and nothing it leads to is read into the
// site; a link that stays inside publishes the file it leads to, as a file.
struct LinkCase {
    const char* what;
    std::string leadsTo;  ///< set/LINK.TXT's target
    std::string error;    ///< standard error without --skip-outside-links; "" when published
};

const std::string OUTSIDE = "shltool: set/LINK.TXT is a link that leads outside the set's folder";

class WebLinks : public WebTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(WebLinks, PublishOnlyTheSetsOwnFiles) {
    const LinkCase& c = GetParam();
    fs::create_directories("outside");
    WriteFile("outside/secret.txt", "the publisher's secret");
    fs::permissions("outside/secret.txt", fs::perms::owner_read | fs::perms::owner_write);
    WriteFile("set/EXTRA.DAT", "the set's own data");
    fs::create_symlink("../set/EXTRA.DAT", "outside/back.txt");
    fs::create_symlink(c.leadsTo, "set/LINK.TXT");

    ToolRun run = Web("set out");
    if (c.error.empty()) {
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadFile("out/LINK.TXT"), "the set's own data");
        EXPECT_FALSE(fs::is_symlink("out/LINK.TXT"));
        EXPECT_NE(ReadFile("out/textshell-files.txt").find("\nLINK.TXT\n"), std::string::npos);
        return;
    }
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.error + ": only the set's own files are published; put the file itself in the set, or leave "
                                 "such links out with --skip-outside-links\n");
    EXPECT_FALSE(fs::exists("out"));

    run = Web("--skip-outside-links set out");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "shltool: note: left out " + c.error.substr(std::string("shltool: ").size()) + "\n");
    EXPECT_FALSE(fs::exists("out/LINK.TXT"));
    EXPECT_FALSE(fs::is_symlink("out/LINK.TXT"));
    EXPECT_EQ(ReadFile("out/textshell-files.txt").find("LINK.TXT"), std::string::npos);
    EXPECT_EQ(ReadFile("out/EXTRA.DAT"), "the set's own data");
    // Nothing of what the link leads to is anywhere in the site.
    for (const auto& entry : fs::recursive_directory_iterator("out")) {
        if (entry.is_regular_file()) {
            EXPECT_EQ(ReadFile(entry.path().string()).find("secret"), std::string::npos) << entry.path();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WebLinks,
    ::testing::Values(
        LinkCase{"a_file_of_the_set", "EXTRA.DAT", ""},
        LinkCase{"a_file_of_the_set_by_a_path_out_and_back", "../set/EXTRA.DAT", ""},
        LinkCase{"a_file_outside", "../outside/secret.txt", OUTSIDE},
        LinkCase{"a_system_file", "/etc/passwd", OUTSIDE},
        LinkCase{"the_tools_environment", "/proc/self/environ", OUTSIDE},
        LinkCase{"a_chain_through_outside_back_to_the_set", "../outside/back.txt", ""}),
    [](const auto& param) { return std::string(param.param.what); });

// A link that leads to no file publishes nothing, and says so.
TEST_F(WebTest, LeavesOutLinksThatLeadToNoFile) {
    fs::create_symlink("../outside/none.txt", "set/GONE.TXT");
    fs::create_symlink("NONE.TXT", "set/LOST.TXT");
    ToolRun run = Web("set out");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "shltool: note: left out set/GONE.TXT: a link that leads to no file\n"
                       "shltool: note: left out set/LOST.TXT: a link that leads to no file\n");
    EXPECT_FALSE(fs::exists("outside"));
    EXPECT_FALSE(fs::exists("out/GONE.TXT") || fs::is_symlink("out/GONE.TXT"));
    EXPECT_FALSE(fs::exists("out/LOST.TXT") || fs::is_symlink("out/LOST.TXT"));
    EXPECT_EQ(ReadFile("out/textshell-files.txt").find("GONE"), std::string::npos);
    EXPECT_EQ(ReadFile("out/textshell-files.txt").find("LOST"), std::string::npos);
}

// Published files are readable by anyone, whatever the set's modes and the publisher's umask;
// a file whose permissions do not let the publisher read it is refused, even for root, who
// could read it.
TEST_F(WebTest, PublishesReadableModesOnlyOfFilesThePublisherMayRead) {
    WriteFile("set/PRIVATE.DAT", "mine");
    fs::permissions("set/PRIVATE.DAT", fs::perms::owner_read | fs::perms::owner_write);
    ToolRun run = Web("set out", "umask 077;");
    ASSERT_EQ(run.status, 0) << run.err;
    auto mode = [](const std::string& path) {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    EXPECT_EQ(mode("out"), 0755u);
    for (const auto& entry : fs::recursive_directory_iterator("out"))
        EXPECT_EQ(mode(entry.path()), entry.is_directory() ? 0755u : 0644u) << entry.path();

    WriteFile("set/WRITEONLY.DAT", "not for reading");
    fs::permissions("set/WRITEONLY.DAT", fs::perms::owner_write);
    run = Web("set other");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "shltool: set/WRITEONLY.DAT: its permissions (0200) do not let you read it, so it is not "
                       "published readable by all: make it readable, or take it out of the set\n");
    EXPECT_FALSE(fs::exists("other"));
}

// --overwrite replaces the entries of OUT, never what a link among them leads to: the files
// the links lead to stay as they were, nothing is made outside OUT, and OUT keeps its other
// entries (links as links).
TEST_F(WebTest, OverwriteReplacesLinksInsteadOfWritingThroughThem) {
    fs::create_directories("out/own");
    fs::create_directories("victims");
    WriteFile("victims/one.txt", "victim one");
    WriteFile("victims/two.txt", "victim two");
    const std::string victims = fs::absolute("victims").string();
    fs::create_symlink(victims + "/one.txt", "out/index.html");
    fs::create_symlink(victims + "/two.txt", "out/QUICK.SHL");
    fs::create_symlink(victims + "/made.txt", "out/MENU.SHL");
    fs::create_symlink(victims + "/one.txt", "out/keep-link");
    WriteFile("out/own/page.html", "the site's own page");
    WriteFile("out/keep.txt", "kept");

    ToolRun run = Web("--overwrite set out");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile("victims/one.txt"), "victim one");
    EXPECT_EQ(ReadFile("victims/two.txt"), "victim two");
    EXPECT_FALSE(fs::exists("victims/made.txt"));
    for (const char* name : {"index.html", "QUICK.SHL", "MENU.SHL"}) {
        EXPECT_FALSE(fs::is_symlink(std::string("out/") + name)) << name;
        EXPECT_TRUE(fs::is_regular_file(std::string("out/") + name)) << name;
    }
    EXPECT_TRUE(NamesTheSet(ReadFile("out/index.html"), "GAME"));
    EXPECT_EQ(ReadFile("out/QUICK.SHL"), ReadFile("set/QUICK.SHL"));
    EXPECT_EQ(ReadFile("out/MENU.SHL"), ReadFile("set/MENU.SHL"));
    EXPECT_EQ(fs::read_symlink("out/keep-link"), victims + "/one.txt");
    EXPECT_EQ(ReadFile("out/own/page.html"), "the site's own page");
    EXPECT_EQ(ReadFile("out/keep.txt"), "kept");
}

// A failure half way (here the file size limit, as a full disk would stop it) leaves OUT as it
// was, or missing as it was, and no folder of the tool's own beside it.
TEST_F(WebTest, AFailureHalfWayLeavesTheFolderAsItWas) {
    WriteFile("set/LARGE.DAT", std::string(1 << 20, 'x'));
    const std::string limited = "trap '' XFSZ; ulimit -f 256;";  // 128 or 256 KiB, as the shell counts blocks

    ToolRun run = Web("set new", limited);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("shltool: cannot write new/LARGE.DAT: "), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists("new"));

    fs::create_directories("old");
    WriteFile("old/index.html", "the old site");
    WriteFile("old/keep.txt", "kept");
    run = Web("--overwrite set old", limited);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Names("old"), (std::vector<std::string>{"index.html", "keep.txt"}));
    EXPECT_EQ(ReadFile("old/index.html"), "the old site");

    std::vector<std::string> expected{"old", "set", "web"};
    EXPECT_EQ(Names("."), expected);

    // Without the limit, the whole new site takes the old one's place.
    run = Web("--overwrite set old");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile("old/LARGE.DAT"), std::string(1 << 20, 'x'));
    EXPECT_TRUE(NamesTheSet(ReadFile("old/index.html"), "GAME"));
    EXPECT_EQ(ReadFile("old/keep.txt"), "kept");
    EXPECT_EQ(Names("."), expected);
}

// OUTDIR named through a link is the folder the link leads to: the link stays, and the site
// is published there, beside which the new folder is made.
TEST_F(WebTest, PublishesWhereALinkNamedAsTheFolderLeads) {
    fs::create_directories("sites/real");
    fs::create_symlink("sites/real", "out");
    ToolRun run = Web("set out");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_symlink("out"));
    EXPECT_TRUE(NamesTheSet(ReadFile("sites/real/index.html"), "GAME"));
    EXPECT_EQ(Names("sites"), std::vector<std::string>{"real"});
}

}  // namespace

// shltool web: a folder for a web host holding the page, the set, the list of its files, the
// licences, and the DOS emulator exactly when the set's game or viewer is a DOS program; a
// faulty set, a non-empty folder and names the page needs are refused.
#include <gtest/gtest.h>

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
    "<body>\n<main>page</main>\n<footer>credits</footer>\n</body>\n</html>\n";
const std::string OFFLINE_WORKER = "const PUBLICATION = { version: 'unpublished', files: [] };\nconst CACHE = 1;\n";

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
    }

    ToolRun Web(const std::string& args) { return Shltool("web " + args, "SHLTOOL_WEB=web"); }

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
    EXPECT_NE(ReadFile("out/index.html").find("<title>GAME</title>"), std::string::npos);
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
    if (!c.game.empty()) WriteFile("set/GAME.EXE", c.game);
    if (!c.viewer.empty()) WriteFile("set/LOADSCN.EXE", c.viewer);
    if (c.gameBuiltForWeb) {
        WriteFile("set/GAME.EXE.mjs", "module");
        WriteFile("set/GAME.EXE.wasm", "code");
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
        RefusalCase{"one_argument", "set", "", "", "usage: shltool web "},
        RefusalCase{"url_without_value", "set out --url", "", "", "usage: shltool web "},
        RefusalCase{"url_not_http", "--url ftp://example.org/ set out", "", "", "usage: shltool web "},
        RefusalCase{"url_without_host", "--url https:// set out", "", "", "usage: shltool web "},
        RefusalCase{"url_with_a_fragment", "--url https://example.org/#x set out", "", "", "usage: shltool web "},
        RefusalCase{"url_not_an_address", "--url example.org set out", "", "", "usage: shltool web "}),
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

}  // namespace

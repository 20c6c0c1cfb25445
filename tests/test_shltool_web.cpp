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

    ToolRun Web(const std::string& args) { return Shltool("web " + args, "SHLTOOL_WEB=web"); }

    static std::vector<std::string> Names(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    const std::map<std::string, std::string> PAGE{
        {"index.html", "<!doctype html>page"}, {"textshell.mjs", "module"}, {"textshell.wasm", std::string("\0asm code", 9)},
        {"vga9.ttf", "font"}};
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
    for (const auto& [name, bytes] : PAGE) EXPECT_EQ(ReadFile("out/" + name), bytes) << name;
    EXPECT_EQ(ReadFile("out/textshell-files.txt"), list);
    EXPECT_EQ(ReadFile("out/LICENSES.txt"), BASE_LICENCES);
    EXPECT_FALSE(fs::exists("out/emulators"));

    std::vector<std::string> expected = setNames;
    for (const auto& [name, bytes] : PAGE) expected.push_back(name);
    expected.insert(expected.end(), {"LICENSES.txt", "textshell-files.txt"});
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
    EXPECT_EQ(ReadFile("out/index.html"), PAGE.at("index.html"));
    EXPECT_FALSE(fs::exists("out/MENU.SHL"));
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
    EXPECT_EQ(ReadFile("out/index.html"), PAGE.at("index.html"));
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
        RefusalCase{"one_argument", "set", "", "", "usage: shltool web "}),
    [](const auto& param) { return std::string(param.param.what); });

TEST_F(WebTest, NeverPublishesASetIntoItself) {
    ToolRun run = Web("--overwrite set set");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "shltool: OUTDIR is the set's own folder: publish it into another\n");
    EXPECT_FALSE(fs::exists("set/index.html"));
}

}  // namespace

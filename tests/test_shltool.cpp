// shltool as its users run it: commands, messages and exit codes.
#include <gtest/gtest.h>

#include <filesystem>

#include "lzh_support.h"
#include "shltool_run.h"
#include "support.h"

namespace {

// True for any kind of filesystem entry, a directory included, so the refusal cases also catch an
// output directory left behind.
bool Exists(const char* name) { return std::filesystem::exists(name); }

// Each test gets its own fixture, so each one constructs a fresh TempDir and holds it until the
// test ends.
class ShltoolTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ShltoolTest, PackThenUnpackGivesBackTheFile) {
    std::string text = LicenseText();
    WriteFile("LICENSE.TXT", text);
    ToolRun pack = Shltool("pack LICENSE.TXT LICENSE.SHL");
    ASSERT_EQ(pack.status, 0) << pack.err;
    std::string container = ReadFile("LICENSE.SHL");
    // A packed container starts with the four letters CMP1 and then the method as two bytes;
    // method 2 is the only one unpack decodes.
    EXPECT_EQ(container.substr(0, 6), std::string("CMP1\x02\x00", 6));
    EXPECT_LT(container.size(), text.size() / 2);
    // The packed size is checked only for its leading digit, so its other digits and the
    // percentage may change with the packer's output without failing the test.
    EXPECT_EQ(pack.out.rfind("LICENSE.TXT: 11,358 -> 4,", 0), 0u) << pack.out;
    EXPECT_EQ(pack.out.substr(pack.out.size() - 3), "%)\n") << pack.out;
    ToolRun unpack = Shltool("unpack LICENSE.SHL BACK.TXT");
    ASSERT_EQ(unpack.status, 0) << unpack.err;
    EXPECT_EQ(ReadFile("BACK.TXT"), text);
    // A raw file unpacks to itself.
    ASSERT_EQ(Shltool("unpack LICENSE.TXT RAW.TXT").status, 0);
    EXPECT_EQ(ReadFile("RAW.TXT"), text);
}

// The libraries that only some commands use are loaded when those run: the dynamic loader
// maps none of them for a command that does not need them (it lists what it maps when asked).
TEST_F(ShltoolTest, StartsWithoutTheLibrariesOnlySomeCommandsUse) {
    // With this variable set, the glibc dynamic loader prints each library it maps to standard
    // output and exits without running main. The exit status is therefore not checked, only the
    // listing.
    ToolRun mapped = Shltool("info", "LD_TRACE_LOADED_OBJECTS=1");
    ASSERT_NE(mapped.out.find("libc.so"), std::string::npos) << mapped.out << mapped.err;
    for (const char* library : {"libtinfo", "libncurses", "libpng", "libfreetype", "libcups"})
        EXPECT_EQ(mapped.out.find(library), std::string::npos) << library << " in\n" << mapped.out;
}

TEST_F(ShltoolTest, InfoDescribesEachFile) {
    const ReferenceVector& v = ReferenceVectors()[0];
    WriteFile("A.SHL", v.container);
    // "plain text" is 10 bytes and CR LF adds 2, which gives the 12 bytes reported.
    WriteFile("B.SHL", "plain text\r\n");
    ToolRun info = Shltool("info A.SHL B.SHL");
    EXPECT_EQ(info.status, 0) << info.err;
    // The ratio is the file size over the expanded size: 4,329 / 11,358 = 38.1%. The packed size
    // 4,315 is the file size less a 14-byte header.
    EXPECT_EQ(info.out,
              "A.SHL: \"CMP1\" container, method 2 (LZH), expanded 11,358 bytes, packed 4,315 bytes, file 4,329 bytes, "
              "ratio 38.1%\n"
              "B.SHL: raw, 12 bytes\n");
}

TEST_F(ShltoolTest, InfoListsProblems) {
    WriteFile("COMP.SHL", std::string("COMP\x10\0\0\0", 8) + "data");
    WriteFile("CUT.SHL", MakeCmp1(3, 70000, 500, "short"));
    ToolRun info = Shltool("info COMP.SHL CUT.SHL MISSING.SHL");
    // Status 1 means at least one file has a problem or is missing. The other files are still
    // described on standard output.
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.out,
              "COMP.SHL: \"COMP\" container, expanded 16 bytes, file 12 bytes\n"
              "  problem: \"COMP\" containers are never loaded: the shell stops with \"BLoad() - "
              "Unrecognized/Supported compression\"\n"
              "CUT.SHL: \"CMP1\" container, method 3, expanded 70,000 bytes, packed 500 bytes, file 19 bytes, ratio 0.0%\n"
              "  problem: method 3 is not decoded: only method 2 is\n"
              "  problem: expands to more than 65,535 bytes: the shell refuses it\n"
              "  problem: the stream is cut short: the header promises 500 bytes, the file holds 5\n");
    EXPECT_EQ(info.err, "shltool: MISSING.SHL: missing: the shell stops with \"SHELL ERROR : Can't load file MISSING.SHL.\"\n");
}

struct Refusal {
    const char* what;
    std::string input;  // contents of IN.BIN; "" with missing = true: no file at all
    bool missing;
    const char* command;
    int status;
    const char* error;  // standard error
};

TEST_F(ShltoolTest, RefusalsAndTheirExitCodes) {
    // The 65,535 bytes stay within the input limit, but they come from a linear congruential
    // sequence and cannot be compressed, so their container grows past 65,535 bytes.
    std::string random(65535, '\0');
    uint32_t x = 1;
    for (auto& c : random) c = static_cast<char>((x = x * 1103515245 + 12345) >> 16);
    const Refusal cases[] = {
        {"no arguments", "", true, "", 2, nullptr},
        {"unknown command", "", true, "squash IN.BIN OUT.BIN", 2, nullptr},
        {"pack needs two files", "x", false, "pack IN.BIN", 2, nullptr},
        {"missing input", "", true, "pack IN.BIN OUT.BIN", 1, "shltool: cannot read IN.BIN: No such file or directory\n"},
        {"empty input", "", false, "pack IN.BIN OUT.BIN", 1,
         "shltool: IN.BIN is empty: the shell cannot load an empty resource\n"},
        {"input over 64K", std::string(65536, 'a'), false, "pack IN.BIN OUT.BIN", 1,
         "shltool: IN.BIN holds 65,536 bytes: the shell cannot load more than 65,535 bytes from one file\n"},
        {"container over 64K", random, false, "pack IN.BIN OUT.BIN", 1, nullptr},
        {"unpack COMP", std::string("COMP\x05\0\0\0abc", 11), false, "unpack IN.BIN OUT.BIN", 1,
         "shltool: IN.BIN: the shell stops loading it with \"BLoad() - Unrecognized/Supported compression\"\n"},
        {"unpack expanded size 0", MakeCmp1(2, 0, 0, ""), false, "unpack IN.BIN OUT.BIN", 1, nullptr},
        {"unpack into a directory", "raw", false, "unpack IN.BIN .", 2, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the file left by the previous case, so that the missing cases really find
        // nothing.
        std::remove("IN.BIN");
        if (!c.missing) WriteFile("IN.BIN", c.input);
        ToolRun run = Shltool(c.command);
        EXPECT_EQ(run.status, c.status);
        if (c.error != nullptr) {
            EXPECT_EQ(run.err, c.error);
        }
        // Every refusal explains itself on standard error, including the cases whose exact text is
        // not pinned.
        EXPECT_FALSE(run.err.empty());
        // A refused command must leave no partial output behind.
        EXPECT_FALSE(Exists("OUT.BIN"));
    }
}

TEST_F(ShltoolTest, HelpForTheToolAndEachCommand) {
    ToolRun help = Shltool("--help");
    EXPECT_EQ(help.status, 0);
    // Each command has to appear at the start of a line of the help, indented two spaces and
    // followed by a space before its description.
    for (const char* command : {"new DIR --game NAME", "preview DIR [DOCUMENT]", "check DIR", "render FILE ...",
                                "screen IN OUT", "encode IN OUT", "pack [--utf8] IN OUT", "unpack [--utf8] IN OUT",
                                "info FILE..."})
        EXPECT_NE(help.out.find("\n  " + std::string(command) + " "), std::string::npos) << command;
    for (const char* command : {"new", "preview", "check", "render", "screen", "encode", "pack", "unpack", "info"}) {
        ToolRun one = Shltool(std::string(command) + " --help");
        EXPECT_EQ(one.status, 0);
        // rfind at position 0 returning 0 means the output starts with the usage line for that
        // command.
        EXPECT_EQ(one.out.rfind(std::string("usage: shltool ") + command, 0), 0u) << one.out;
    }
}

// The demo set stores two of its documents packed at build time, so a run of the demo goes
// through the decoder; they load back to their sources byte for byte.
TEST_F(ShltoolTest, DemoSetStoresDocumentsPacked) {
    for (const char* name : {"PRODUCTS.SHL", "INSTRUCT.SHL"}) {
        SCOPED_TRACE(name);
        // Both directory macros come from the build, so the test reads the packed files the build
        // produced and compares them with their sources.
        std::string built = std::string(TEXTSHELL_BINARY_DIR) + "/demo/" + name;
        EXPECT_EQ(ReadFile(built).substr(0, 6), std::string("CMP1\x02\x00", 6));
        ToolRun unpack = Shltool("unpack " + built + " OUT.SHL");
        ASSERT_EQ(unpack.status, 0) << unpack.err;
        EXPECT_EQ(ReadFile("OUT.SHL"), ReadFile(std::string(TEXTSHELL_SOURCE_DIR) + "/demo/docs/" + name));
    }
}

}  // namespace

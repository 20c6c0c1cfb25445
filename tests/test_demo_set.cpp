// The demo resource set as the build assembles it in build/demo: every file loads through the
// shell's own loader, the background leaves a clean window, the documents keep to what the
// shell relies on, and the shell starts on the set.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/launch.h"
#include "loadscn/end_files.h"
#include "machine/console.h"
#include "machine/headless.h"
#include "machine/system.h"
#include "resource/bload.h"
#include "support.h"

namespace {

const char* const DOCUMENTS[] = {"MENU.SHL", "PRODUCTS.SHL", "INSTRUCT.SHL", "QUICK.SHL",
                                 "ORDER.SHL"};

class DemoSet : public InDemoSet {
  protected:

    /// The file as the shell gets it, through BLoad.
    std::string Load(const char* name) {
        uint8_t* block = nullptr;
        uint32_t size = BLoad(name, &block);
        EXPECT_NE(size, 0u) << name << " does not load";
        std::string bytes =
            size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(block), size);
        FarFree(block);
        return bytes;
    }
};

TEST_F(DemoSet, EveryResourceFileLoads) {
    for (const char* name : {"BKGND.SHL", "MENU.SHL", "PRODUCTS.SHL", "INSTRUCT.SHL", "QUICK.SHL",
                             "ORDER.SHL", "NAME.SHL", "LAST.SHL", "ENDSCN.SCN"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Load(name).empty());
    }
}

TEST_F(DemoSet, BackgroundHasACleanFramedWindow) {
    std::string bg = Load("BKGND.SHL");
    ASSERT_EQ(bg.size(), 4007u);
    auto cell = [&](int x, int y) { return bg.substr(7 + ((y - 1) * 80 + (x - 1)) * 2, 2); };
    // The presenter writes only where runs go: the rest of the window shows the background.
    for (int y = 3; y <= 22; ++y)
        for (int x = 5; x <= 75; ++x)
            ASSERT_EQ(cell(x, y), std::string(" \x70", 2)) << x << "," << y;
    // A frame of box-drawing characters right around it.
    auto isBox = [](char c) {
        return static_cast<uint8_t>(c) >= 0xB3 && static_cast<uint8_t>(c) <= 0xDA;
    };
    for (int x = 4; x <= 76; ++x) {
        EXPECT_TRUE(isBox(cell(x, 2)[0])) << x << ",2";
        EXPECT_TRUE(isBox(cell(x, 23)[0])) << x << ",23";
    }
    for (int y = 2; y <= 23; ++y) {
        EXPECT_TRUE(isBox(cell(4, y)[0])) << "4," << y;
        EXPECT_TRUE(isBox(cell(76, y)[0])) << "76," << y;
    }
    // Row 25 is the bar the footers stand on: white on red, as they are.
    for (int x = 1; x <= 80; ++x)
        EXPECT_EQ(static_cast<uint8_t>(cell(x, 25)[1]), 0x4F) << x;
}

TEST_F(DemoSet, NameFileNamesTheBuiltGame) {
    std::string name = Load("NAME.SHL");
    ASSERT_GE(name.size(), 1u);
    ASSERT_LE(name.size(), 8u);
    for (char c : name)
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-') << c;
    EXPECT_TRUE(std::filesystem::is_regular_file(name + ".EXE")) << name << ".EXE is not built";
    EXPECT_TRUE(std::filesystem::is_regular_file("LOADSCN.EXE"));
}

/// The codes of the markup and the number of argument characters each takes.
int ArgumentCount(const std::string& code) {
    if (code == "TB" || code == "BG" || code == "FG") return 1;
    if (code == "GX" || code == "GY") return 3;
    if (code == "CE" || code == "EP" || code == "XX") return 0;
    return -1;
}

TEST_F(DemoSet, DocumentsKeepTheMarkupRules) {
    for (const char* name : DOCUMENTS) {
        SCOPED_TRACE(name);
        std::string doc = Load(name);
        ASSERT_GE(doc.size(), 5u);
        EXPECT_LT(doc.size(), 65536u);
        // The shell overwrites the last byte with the end mark: it must be the LF after ^EP.
        EXPECT_EQ(doc.substr(doc.size() - 5), "^EP\r\n");
        int pages = 0;
        for (size_t i = 0; i < doc.size(); ++i) {
            auto c = static_cast<uint8_t>(doc[i]);
            if (c == '\n') {
                EXPECT_TRUE(i > 0 && doc[i - 1] == '\r') << "a bare LF at byte " << i;
            } else if (c == '\r') {
                EXPECT_TRUE(i + 1 < doc.size() && doc[i + 1] == '\n') << "a bare CR at byte " << i;
            } else if (c < 32) {
                ADD_FAILURE() << "control byte " << int{c} << " at byte " << i
                              << ": the printer would take it as a command";
            }
            if (c != '^') continue;
            // Every caret is a code the readers know, with well-formed arguments: a typing
            // slip would silently eat three characters.
            ASSERT_LE(i + 3, doc.size()) << "a caret at the end";
            std::string code = doc.substr(i + 1, 2);
            int args = ArgumentCount(code);
            ASSERT_GE(args, 0) << "unknown code ^" << code << " at byte " << i;
            for (int a = 0; a < args; ++a)
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(doc[i + 3 + a])))
                    << "^" << code << " at byte " << i;
            if (code == "EP") ++pages;
        }
        EXPECT_GE(pages, 1);
        EXPECT_LE(pages, 39);
        if (std::strcmp(name, "MENU.SHL") == 0) {
            EXPECT_EQ(pages, 1);
        } else if (std::strcmp(name, "INSTRUCT.SHL") == 0) {
            EXPECT_GE(pages, 3);
        }
    }
}

TEST_F(DemoSet, EndScreenFilesSuitTheViewer) {
    uint8_t image[SCREEN_BYTES];
    EXPECT_EQ(ReadEndScreen("ENDSCN.SCN", image), "");
    EXPECT_EQ(Load("ENDSCN.SCN").size(), END_SCREEN_FILE_SIZE);
    std::string farewell;
    EXPECT_EQ(ReadFarewell("LAST.SHL", farewell), "");
    EXPECT_FALSE(farewell.empty());
}

TEST_F(DemoSet, ShellLoadsTheSetAndWaitsAtTheMenu) {
    RunEnd end = RunShell({});
    EXPECT_EQ(end.kind, RunEnd::KEYS_EXHAUSTED) << HeadlessStdout();
    EXPECT_EQ(HeadlessStdout(), "");
    EXPECT_EQ(HeadlessRowText(4, 34, 46), "LANTERN NIGHT");
    EXPECT_EQ(HeadlessRowText(25, 6, 27), "Press number to select");
}

TEST_F(DemoSet, ShellStartsTheDemoGameTheWayItAccepts) {
    HeadlessScriptKeys("5");
    RunEnd end = RunShell({"first", "second"});
    ASSERT_EQ(end.kind, RunEnd::EXECED) << HeadlessStdout();
    EXPECT_EQ(end.exec.path, Load("NAME.SHL") + ".EXE");
    std::vector<const char*> argv;
    for (const auto& a : end.exec.argv)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    EXPECT_EQ(CheckLaunch(static_cast<int>(argv.size() - 1), argv.data(), TEXTSHELL_LAUNCH_TOKEN),
              LAUNCH_OK);
    EXPECT_EQ(end.exec.argv[1], "first");
}

TEST_F(DemoSet, ShellLeavesThroughTheViewerWithFilesItCanShow) {
    HeadlessScriptKeys({27});
    RunEnd end = RunShell({});
    ASSERT_EQ(end.kind, RunEnd::EXECED) << HeadlessStdout();
    EXPECT_EQ(end.exec.path, "LOADSCN.EXE");
    ASSERT_EQ(end.exec.argv.size(), 3u);
    std::string farewell;
    uint8_t image[SCREEN_BYTES];
    EXPECT_EQ(ReadFarewell(end.exec.argv[1].c_str(), farewell), "");
    EXPECT_EQ(ReadEndScreen(end.exec.argv[2].c_str(), image), "");
}

}  // namespace

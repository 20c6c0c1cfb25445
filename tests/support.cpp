/*
 * Prepares the headless PC's in-memory directory for the shell tests and runs the shell on it.
 * InDemoSet moves into the built demo directory, copies its files in on a fresh PC, and undoes
 * both in TearDown. WriteResourceSet fills the directory with a minimal raw set instead, and
 * RunShell calls ShellMain inside RunHeadless.
 */
#include "support.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/startup.h"

void InDemoSet::SetUp() {
    // Saved before the change so that TearDown can return to it.
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(TEXTSHELL_BINARY_DIR "/demo");
    HeadlessReset();
    HeadlessClearFiles();
    // The copy comes after the clear, so the directory holds only the demo set's files.
    PutDirectoryFiles(".");
}

void InDemoSet::TearDown() {
    HeadlessReset();
    HeadlessClearFiles();
    std::filesystem::current_path(previous_);
}

void PutDirectoryFiles(const std::string& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.is_regular_file()) HeadlessPutFile(entry.path().filename().string(), ReadFile(entry.path().string()));
}

void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

RunEnd RunShell(const std::vector<std::string>& args) {
    std::vector<const char*> argv{"START"};
    for (const auto& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    // argc leaves out the closing null: for {"/x"} argv is START, /x, null, and argc is 2.
    return RunHeadless([&] { return ShellMain(static_cast<int>(argv.size() - 1), argv.data()); });
}

std::string MakeBackground(char fill, uint8_t attribute) {
    // The string stops at the embedded zero, six bytes long; resize(7) adds that zero back as the
    // seventh header byte.
    std::string bg = "BKGND\x1a\x00";
    bg.resize(7);
    // 2000 cells is 80 by 25, two bytes each, character then attribute: 7 + 4000 = 4007 bytes.
    for (int i = 0; i < 2000; ++i) {
        bg += fill;
        bg += static_cast<char>(attribute);
    }
    return bg;
}

void WriteResourceSet(const std::string& menu, const std::string& name) {
    HeadlessPutFile("BKGND.SHL", MakeBackground());
    HeadlessPutFile("MENU.SHL", menu);
    HeadlessPutFile("PRODUCTS.SHL", "Products^EP\r\n");
    HeadlessPutFile("INSTRUCT.SHL", "Instructions^EP\r\n");
    HeadlessPutFile("QUICK.SHL", "Quick start^EP\r\n");
    HeadlessPutFile("ORDER.SHL", "Order form^EP\r\n");
    HeadlessPutFile("NAME.SHL", name);
}

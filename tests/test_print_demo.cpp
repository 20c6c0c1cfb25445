// The demo set printed through the whole shell, byte for byte against the golden printouts in
// tests/golden, which the end-to-end printing tests compare the real program's output with.
//
// Run the tests with TEXTSHELL_UPDATE_GOLDEN=1 to write the printouts afresh (after a change
// to the demo documents), then review the change as a diff before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/headless.h"
#include "support.h"

namespace {

constexpr int ENTER = 13;

class DemoPrinting : public InDemoSet {
  protected:

    /// Chooses printing, then option, Enter and a key on the done screen.
    void Print(int option) {
        HeadlessScriptKeys({'4', option, ENTER, 'k'});
        RunEnd end = RunShell({});
        ASSERT_EQ(end.kind, RunEnd::KEYS_EXHAUSTED) << HeadlessStdout();
        EXPECT_EQ(HeadlessPrinterJobs(), (std::vector<std::string>{"begin", "end"}));
    }

    static void ExpectGoldenPrintout(const std::string& name) {
        const std::string path = std::string(TEXTSHELL_SOURCE_DIR) + "/tests/golden/" + name + ".prn";
        const std::string& actual = HeadlessPrinterBytes();
        if (std::getenv("TEXTSHELL_UPDATE_GOLDEN") != nullptr) {
            std::ofstream(path, std::ios::binary) << actual;
            return;
        }
        const std::string expected = ReadFile(path);
        ASSERT_FALSE(expected.empty()) << path << " is missing; TEXTSHELL_UPDATE_GOLDEN=1 writes it";
        EXPECT_EQ(actual, expected) << "printout differs from " << path;
    }
};

TEST_F(DemoPrinting, TheOrderForm) {
    Print('2');
    ExpectGoldenPrintout("demo_order_form");
}

TEST_F(DemoPrinting, TheManual) {
    Print('1');
    ExpectGoldenPrintout("demo_manual");
}

}  // namespace

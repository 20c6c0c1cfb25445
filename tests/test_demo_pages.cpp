// Every page of every demo document, shown by the real screen presenter over a background that
// marks each cell it writes: nothing may land outside the window but the footers on row 25.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/headless.h"
#include "present/background.h"
#include "present/text_presenter.h"
#include "resource/bload.h"
#include "shell/document.h"
#include "support.h"

namespace {

constexpr int ESC = 27;
constexpr int SCAN_PGDN = 81;

struct DocCase {
    const char* name;
    PresenterMode mode;  ///< how the shell shows it
};
void PrintTo(const DocCase& c, std::ostream* os) {
    *os << c.name;
}

/// True while the cell still holds the background's NUL on black: the presenter writes no
/// black on black, so every write leaves another attribute. frame is a HeadlessScreenDump: 25
/// rows of 80 characters and a LF, a blank line, then 25 rows of 80 two-digit attributes.
bool Untouched(const std::string& frame, int x, int y) {
    return frame.compare(25 * 81 + 1 + (y - 1) * 161 + (x - 1) * 2, 2, "00") == 0;
}

/// Cells outside the window that a page may write: the footers and the page line on row 25.
bool MayWrite(int x, int y) {
    if (y >= 3 && y <= 22) return x >= 5 && x <= 75;
    return y == 25 && x >= 5 && x <= 74;
}

class DemoPages : public ::testing::TestWithParam<DocCase> {
  protected:
    void SetUp() override {
        HeadlessReset();
        // The image the page turns repaint from: all NUL on black.
        sentinel_.assign(BACKGROUND_SIZE, '\0');
        SetUpPresenting(reinterpret_cast<uint8_t*>(sentinel_.data()));
    }
    void TearDown() override { SetUpPresenting(nullptr); }
    std::string sentinel_;
};

TEST_P(DemoPages, EveryPageStaysInsideTheWindow) {
    // The document as the shell loads it: some of the set is stored packed.
    MemoryDir dir;
    HeadlessPutFile(GetParam().name, ReadFile(std::string(TEXTSHELL_BINARY_DIR "/demo/") + GetParam().name));
    uint8_t* block = nullptr;
    uint32_t size = BLoad(GetParam().name, &block);
    ASSERT_GT(size, 1u);
    std::string file(reinterpret_cast<const char*>(block), size);
    std::vector<uint8_t> text(file.begin(), file.end());
    PresenterState doc{};
    SetDocumentWindow(doc);
    PrepareDocument(doc, text.data(), size);
    ASSERT_GE(doc.numPages, 1);

    // Page down through the whole document, then Esc (or the single key of a one-page one).
    for (int page = 1; page < doc.numPages; ++page)
        HeadlessScriptKeys({0, SCAN_PGDN});
    HeadlessScriptKeys({ESC});
    RestoreBackground();
    HeadlessRecordFrames(true);
    RunEnd end = RunHeadless([&] { return TextPresenter(&doc, GetParam().mode); });
    EXPECT_EQ(end.kind, RunEnd::RETURNED) << HeadlessStdout();
    EXPECT_EQ(HeadlessScriptLeft(), 0);

    // Every frame shown while waiting for a key: one per page turn, at least.
    const std::vector<std::string>& frames = HeadlessFrames();
    ASSERT_GE(static_cast<int>(frames.size()), doc.numPages);
    for (size_t f = 0; f < frames.size(); ++f)
        for (int y = 1; y <= 25; ++y)
            for (int x = 1; x <= 80; ++x)
                if (!MayWrite(x, y)) {
                    ASSERT_TRUE(Untouched(frames[f], x, y))
                        << "frame " << f << ", cell " << x << "," << y << "\n"
                        << frames[f];
                }
    if (doc.numPages > 1) {
        for (int page = 1; page <= doc.numPages; ++page) {
            std::string line =
                "Page " + std::to_string(page) + " of " + std::to_string(doc.numPages);
            bool shown = false;
            for (const auto& frame : frames)
                shown = shown || frame.find(line) != std::string::npos;
            EXPECT_TRUE(shown) << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, DemoPages,
                         ::testing::Values(DocCase{"MENU.SHL", MODE_MENU},
                                           DocCase{"QUICK.SHL", MODE_READ},
                                           DocCase{"INSTRUCT.SHL", MODE_READ},
                                           DocCase{"PRODUCTS.SHL", MODE_READ},
                                           DocCase{"ORDER.SHL", MODE_READ}),
                         [](const auto& param_info) {
                             std::string name = param_info.param.name;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace

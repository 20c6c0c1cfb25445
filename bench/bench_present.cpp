// Presenting document pages on the headless PC: one full page, and paging through a document.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/headless.h"
#include "present/background.h"
#include "present/presenter_state.h"
#include "present/text_presenter.h"
#include "shell/document.h"

namespace {

/// One page as a document file has it: a centred heading, then rows of wrapped text with
/// colour changes and tabs, ended by ^EP on a line of its own: 19 of the standard window's 20 rows.
std::string DocumentPage(int number) {
    std::string page = "^CE^FG4Chapter " + std::to_string(number) + "\r\n^FG0\r\n";
    const char* const sentences[] = {"The shell wraps each line at the window's right edge, word by word. ",
                                     "Codes change colours and positions; ", "pages turn with the page keys. "};
    std::string paragraph;
    for (int i = 0; i < 21; ++i) paragraph += sentences[i % 3];  // 945 characters: 14 rows
    page += paragraph + "\r\n\r\n";
    page += "^TB5^FG1Keys:^FG0\r\n^TBAArrows^TB4turn pages\r\n^TBAEsc^TB7returns to the menu\r\n";
    return page + "^EP\r\n";
}

struct Document {
    explicit Document(int pages) {
        std::string text;
        for (int i = 1; i <= pages; ++i) text += DocumentPage(i);
        bytes.assign(text.begin(), text.end());
        bytes.push_back(0);
        SetDocumentWindow(state);
        PrepareDocument(state, bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    std::vector<uint8_t> bytes;
    PresenterState state{};
};

std::string Background() {
    std::string bg(7, '\0');
    for (int i = 0; i < 2000; ++i) bg += "\xB1\x17";
    return bg;
}

/// Repaints the background and presents one full page, which waits for Enter.
void BM_PresentPage(benchmark::State& bench) {
    HeadlessReset();
    std::string background = Background();
    SetUpPresenting(reinterpret_cast<uint8_t*>(background.data()));
    Document doc(1);
    for (auto _ : bench) {
        HeadlessScriptKeys({KEY_ENTER});
        RestoreBackground();
        benchmark::DoNotOptimize(TextPresenter(&doc.state, MODE_CONFIRM));
    }
    bench.SetItemsProcessed(bench.iterations());
    SetUpPresenting(nullptr);
}
BENCHMARK(BM_PresentPage);

/// Pages through a 39-page document with Down and leaves with Esc: every turn repaints the
/// background and presents the next page with its footer and page line.
void BM_TurnPages(benchmark::State& bench) {
    constexpr int PAGES = 39;
    HeadlessReset();
    std::string background = Background();
    SetUpPresenting(reinterpret_cast<uint8_t*>(background.data()));
    Document doc(PAGES);
    for (auto _ : bench) {
        for (int i = 1; i < PAGES; ++i) HeadlessScriptKeys({KEY_EXTENDED_PREFIX, SCAN_DOWN});
        HeadlessScriptKeys({KEY_ESC});
        RestoreBackground();
        benchmark::DoNotOptimize(TextPresenter(&doc.state, MODE_READ));
    }
    bench.SetItemsProcessed(bench.iterations() * PAGES);  // items: pages shown
    SetUpPresenting(nullptr);
}
BENCHMARK(BM_TurnPages);

}  // namespace

// The terminal's frame renderer: the demo's start up to its first menu, a whole frame, a page
// turn and an unchanged screen. The "bytes" counter is what the terminal is sent.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/console.h"
#include "machine/headless.h"
#include "machine/terminal/frame.h"
#include "shell/startup.h"

namespace {

// A background like the demo's: a shade in two colours with a framed window.
PcScreen Background() {
    PcScreen s{};
    for (int y = 0; y < SCREEN_ROWS; ++y) {
        for (int x = 0; x < SCREEN_COLS; ++x) {
            bool window = x >= 4 && x <= 74 && y >= 2 && y <= 21;
            s.cells[(y * SCREEN_COLS + x) * 2] = window ? ' ' : 0xB0;
            s.cells[(y * SCREEN_COLS + x) * 2 + 1] = window ? 0x70 : 0x19;
        }
    }
    s.cursorX = 1;
    s.cursorY = 1;
    s.cursorShape = CURSOR_HIDDEN;
    return s;
}

// Text in the window, different for each page.
void WritePage(PcScreen& s, int page) {
    for (int y = 3; y <= 21; ++y) {
        for (int x = 6; x <= 74; ++x) {
            int i = ((y - 1) * SCREEN_COLS + x - 1) * 2;
            s.cells[i] = (x + y * 3 + page) % 7 == 0 ? ' ' : static_cast<uint8_t>('a' + (x * y + page) % 26);
        }
    }
}

// The screens the shell presents from its start on the demo set until it waits on the menu:
// the title screen, then the menu.
std::vector<PcScreen> FirstMenuScreens() {
    // The headless PC's directory is in memory: the demo set's files are put there.
    HeadlessReset();
    HeadlessClearFiles();
    for (const auto& entry : std::filesystem::directory_iterator(TEXTSHELL_BINARY_DIR "/demo")) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        HeadlessPutFile(entry.path().filename().string(), std::string(std::istreambuf_iterator<char>(in), {}));
    }
    HeadlessRecordFrames(true);
    const char* argv[] = {"START", nullptr};
    try {
        ShellMain(1, argv);
    } catch (const HeadlessKeysExhausted&) {
        // the menu waits for its first key
    }
    std::vector<PcScreen> screens = HeadlessFrameScreens();
    HeadlessReset();
    HeadlessClearFiles();
    return screens;
}

void BM_FirstMenu(benchmark::State& state) {
    FrameStyle style{static_cast<ColourMode>(state.range(0)), true, state.range(1) != 0};
    const std::vector<PcScreen> screens = FirstMenuScreens();
    if (screens.empty()) {
        state.SkipWithError("the shell presented nothing on the demo set");
        return;
    }
    std::string out;
    for (auto _ : state) {
        TerminalFrame shown{};
        out.clear();
        for (const PcScreen& screen : screens) RenderFrame(shown, screen, style, SCREEN_ROWS, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_FirstMenu)
    ->ArgsProduct({{COLOURS_16, COLOURS_256, COLOURS_24BIT}, {1, 0}})
    ->ArgNames({"colours", "bce"});

void BM_WholeFrame(benchmark::State& state) {
    FrameStyle style{static_cast<ColourMode>(state.range(0)), true, state.range(1) != 0};
    PcScreen screen = Background();
    WritePage(screen, 0);
    std::string out;
    for (auto _ : state) {
        TerminalFrame shown{};
        out.clear();
        RenderFrame(shown, screen, style, SCREEN_ROWS, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_WholeFrame)
    ->ArgsProduct({{COLOURS_16, COLOURS_256, COLOURS_24BIT}, {1, 0}})
    ->ArgNames({"colours", "bce"});

void BM_PageTurn(benchmark::State& state) {
    FrameStyle style{static_cast<ColourMode>(state.range(0)), true, state.range(1) != 0};
    PcScreen screen = Background();
    TerminalFrame shown{};
    std::string out;
    RenderFrame(shown, screen, style, SCREEN_ROWS, out);
    int page = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        WritePage(screen, ++page);
        out.clear();
        RenderFrame(shown, screen, style, SCREEN_ROWS, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PageTurn)
    ->ArgsProduct({{COLOURS_16, COLOURS_256, COLOURS_24BIT}, {1, 0}})
    ->ArgNames({"colours", "bce"});

void BM_UnchangedScreen(benchmark::State& state) {
    FrameStyle style{COLOURS_16, true, true};
    PcScreen screen = Background();
    TerminalFrame shown{};
    std::string out;
    RenderFrame(shown, screen, style, SCREEN_ROWS, out);
    for (auto _ : state) {
        out.clear();
        RenderFrame(shown, screen, style, SCREEN_ROWS, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_UnchangedScreen);

}  // namespace

BENCHMARK_MAIN();

// The terminal's frame renderer: a whole frame, a page turn and an unchanged screen.
#include <benchmark/benchmark.h>

#include <string>

#include "machine/console.h"
#include "machine/terminal/frame.h"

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

void BM_WholeFrame(benchmark::State& state) {
    FrameStyle style{state.range(0) != 0, true};
    PcScreen screen = Background();
    WritePage(screen, 0);
    std::string out;
    for (auto _ : state) {
        TerminalFrame shown{};
        out.clear();
        RenderFrame(shown, screen, style, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_WholeFrame)->Arg(0)->Arg(1)->ArgName("truecolour");

void BM_PageTurn(benchmark::State& state) {
    FrameStyle style{state.range(0) != 0, true};
    PcScreen screen = Background();
    TerminalFrame shown{};
    std::string out;
    RenderFrame(shown, screen, style, out);
    int page = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        WritePage(screen, ++page);
        out.clear();
        RenderFrame(shown, screen, style, out);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PageTurn)->Arg(0)->Arg(1)->ArgName("truecolour");

void BM_UnchangedScreen(benchmark::State& state) {
    FrameStyle style{false, true};
    PcScreen screen = Background();
    TerminalFrame shown{};
    std::string out;
    RenderFrame(shown, screen, style, out);
    for (auto _ : state) {
        out.clear();
        RenderFrame(shown, screen, style, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_UnchangedScreen);

}  // namespace

BENCHMARK_MAIN();

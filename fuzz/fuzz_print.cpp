// IndexPages and TextPrinter on arbitrary texts and window edges, with keys (Esc among them)
// arriving at arbitrary polls, on the headless PC. Layout of an input: 4 bytes of window
// edges, a key count k (at most 8), k pairs of (poll number, key), then the text (its NUL is
// added here, at the end of an exactly sized buffer). A fatal end (HeadlessExit) is a normal
// outcome; so is a stop by Esc.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "machine/headless.h"
#include "present/presenter_state.h"
#include "present/text_printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > 70000) return 0;
    HeadlessReset();
    PresenterState state{};
    state.left = static_cast<int16_t>(static_cast<int8_t>(data[0]));
    state.right = static_cast<int16_t>(data[1] | (data[2] << 8));
    state.top = 3;
    state.bottom = 22;
    size_t keys = data[3] % 9;
    size_t at = 4;
    for (size_t k = 0; k < keys && at + 1 < size; ++k, at += 2) HeadlessKeyAtPoll(data[at], data[at + 1]);

    std::vector<uint8_t> text(data + at, data + size);
    text.push_back(0);
    state.text = text.data();
    state.pages[0] = text.data();
    try {
        IndexPages(&state);
        int result = TextPrinter(&state);
        if (result != PRINT_DONE && result != PRINT_STOPPED) std::abort();
    } catch (const HeadlessExit&) {
    }
    return 0;
}

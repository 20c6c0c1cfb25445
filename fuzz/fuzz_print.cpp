// IndexPages and TextPrinter on arbitrary texts and window edges, with keys (Esc among them)
// arriving at arbitrary polls, and a printer that may fail, stall or take few bytes at a time,
// on the headless PC. Layout of an input: 3 bytes of window edges; a byte whose low four bits
// give the key count k (at most 8) and whose high four bits pick the printer (12 fails, 13
// stalls, 14 takes few bytes at a time, anything else takes all); k pairs of (poll number,
// key); for a printer in trouble, a byte of its byte count (times 4); then the text (its NUL
// is added here, at the end of an exactly sized buffer). A fatal end (HeadlessExit), a stop by
// Esc, a failed printer and a stalled one with no key left to end the wait are normal
// outcomes.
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
    size_t keys = (data[3] & 0x0F) % 9;
    size_t at = 4;
    for (size_t k = 0; k < keys && at + 1 < size; ++k, at += 2) HeadlessKeyAtPoll(data[at], data[at + 1]);
    constexpr HeadlessPrinterTrouble TROUBLES[] = {HEADLESS_PRINTER_FAILS, HEADLESS_PRINTER_STALLS,
                                                   HEADLESS_PRINTER_SLOW};
    int pick = data[3] >> 4;
    bool fails = pick == 12;
    if (pick >= 12 && pick <= 14 && at < size) HeadlessSetPrinterTrouble(TROUBLES[pick - 12], data[at++] * 4);

    std::vector<uint8_t> text(data + at, data + size);
    text.push_back(0);
    state.text = text.data();
    state.pages[0] = text.data();
    try {
        IndexPages(&state);
        int result = TextPrinter(&state);
        if (result != PRINT_DONE && result != PRINT_STOPPED && !(result == PRINT_FAILED && fails)) std::abort();
    } catch (const HeadlessExit&) {
    } catch (const HeadlessKeysExhausted&) {
    }
    return 0;
}

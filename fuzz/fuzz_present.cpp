// IndexPages and TextPresenter on arbitrary texts, window records, modes and key sequences, on
// the headless PC. Layout of an input: 12 bytes of record and mode, a key count k, k key bytes,
// then the text (its NUL is added here, right at the end of an exactly sized buffer). A fatal
// end (HeadlessExit) and running out of keys are normal outcomes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "machine/headless.h"
#include "present/background.h"
#include "present/presenter_state.h"
#include "present/text_presenter.h"

namespace {

int16_t Signed16(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 13 || size > 70000) return 0;
    static std::vector<uint8_t> background(BACKGROUND_SIZE, 0x17);
    HeadlessReset();
    SetUpPresenting(background.data());

    PresenterState state{};
    state.left = Signed16(data);
    state.top = Signed16(data + 2);
    state.right = Signed16(data + 4);
    state.bottom = Signed16(data + 6);
    state.backColor = static_cast<PcColor>(data[8]);
    state.textColor = static_cast<PcColor>(data[9]);
    auto mode = static_cast<PresenterMode>(data[10] % 8);  // the six modes and two unknown values
    size_t keys = data[11];
    size_t at = 12;
    if (keys > size - at) keys = size - at;
    std::string script(reinterpret_cast<const char*>(data + at), keys);
    at += keys;

    // The text in a buffer of exactly its size, NUL included, so any read past it is caught.
    std::vector<uint8_t> text(data + at, data + size);
    text.push_back(0);
    state.text = text.data();
    state.pages[0] = text.data();
    HeadlessScriptKeys(script);
    try {
        IndexPages(&state);
        TextPresenter(&state, mode);
    } catch (const HeadlessExit&) {
    } catch (const HeadlessKeysExhausted&) {
    }
    SetUpPresenting(nullptr);
    return 0;
}

// The resource loader on arbitrary file contents: raw, "COMP" and "CMP1" with any header and
// stream, through BLoad on the headless PC with the file served from memory. Each input is
// loaded twice: with the shell's far memory (the memory path) and with just too little for
// the memory test (the file path). A fatal end (HeadlessExit) is a normal outcome.
// Seeds: tests/fixtures/vectors/*.cmp1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "machine/headless.h"
#include "machine/pc.h"
#include "machine/system.h"
#include "resource/bload.h"

namespace {

void LoadOnce(const std::vector<PcMemoryFile>& files, uint32_t capacity, size_t size) {
    HeadlessReset(capacity);
    PcUseMemoryFiles(&files);
    uint8_t* slot = nullptr;
    try {
        uint32_t loaded = BLoad("FUZZ.SHL", &slot);
        if (loaded != 0) {
            if (slot == nullptr) std::abort();
            // Touch every byte BLoad says it loaded: the sanitizer checks the block's bounds.
            volatile uint8_t sum = 0;
            for (uint32_t i = 0; i < loaded; ++i) sum = static_cast<uint8_t>(sum + slot[i]);
            if (size >= 4 && loaded > 65535) std::abort();  // no output block beyond 64K
        }
    } catch (const HeadlessExit&) {
    }
    PcUseMemoryFiles(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    static std::vector<PcMemoryFile> files(1);
    files[0].name = "FUZZ.SHL";
    files[0].bytes.assign(data, data + size);
    LoadOnce(files, FAR_HEAP_DEFAULT, size);
    // Room for an output block of up to 64K and a little more than the file, never twice it.
    LoadOnce(files, static_cast<uint32_t>(65536 + size + size / 2), size);
    HeadlessReset(FAR_HEAP_DEFAULT);
    return 0;
}

// The resource loader on arbitrary file contents: raw, "COMP" and "CMP1" with any header and
// stream, through BLoad on the headless PC with the file served from memory. Each input is
// loaded twice: with the shell's far memory (the memory path) and with just too little for
// the memory test (the file path). A fatal end (HeadlessExit) is a normal outcome.
// A "CMP1" file's expanded size is tied to the file's length (as in fuzz_lzh.cpp), so that
// short inputs make fast runs; sizes above 64K, which the loader refuses at once, stay as
// they are.
// Seeds: tests/fixtures/vectors/*.cmp1 of up to 16 KB, cuts of each, the demo documents.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "machine/headless.h"
#include "machine/system.h"
#include "resource/bload.h"
#include "resource/container.h"

namespace {

void LoadOnce(uint32_t capacity, size_t size) {
    HeadlessReset(capacity);
    uint8_t* slot = nullptr;
    try {
        uint32_t loaded = BLoad("FUZZ.SHL", &slot);
        if (loaded != 0) {
            if (slot == nullptr) std::abort();
            // Every byte BLoad says it loaded lies in the block it allocated.
            if (__asan_region_is_poisoned(slot, loaded) != nullptr) std::abort();
            if (size >= 4 && loaded > SEGMENT_LIMIT) std::abort();  // no output block beyond one segment
        }
    } catch (const HeadlessExit&) {
    }
}

/// The container the file is and its header, as the loader reads them.
ResourceHeader HeaderOf(const std::vector<uint8_t>& file, ContainerKind* kind) {
    *kind = ContainerOf(file.data(), file.size());
    if (*kind == CONTAINER_RAW) return {};
    return ParseHeader(*kind, file.data() + CONTAINER_MAGIC_SIZE, file.size() - CONTAINER_MAGIC_SIZE);
}

// The expanded size of a "CMP1" header brought within 4 bytes per file byte, plus 256: text
// expands about threefold, and every reference stream keeps its whole output.
void TieExpandedSize(std::vector<uint8_t>& file) {
    ContainerKind kind;
    ResourceHeader header = HeaderOf(file, &kind);
    auto room = static_cast<uint32_t>(4 * file.size() + 256);
    if (kind != CONTAINER_CMP1 || header.expandedSize > SEGMENT_LIMIT || header.expandedSize <= room) return;
    header.expandedSize %= room + 1;
    // The header's bytes again, as far as the file reaches: only the expanded size changes.
    std::vector<uint8_t> bytes = Cmp1Header(header);
    std::copy_n(bytes.begin(), std::min(bytes.size(), file.size()), file.begin());
}

// Far memory for the output block (the size a container's header gives, or the file's own
// length) and just too little beside it for the memory test, which asks for twice the
// file's length: the load takes the file path.
uint32_t JustTooLittle(const std::vector<uint8_t>& file) {
    ContainerKind kind;
    ResourceHeader header = HeaderOf(file, &kind);
    uint64_t output = kind == CONTAINER_RAW ? file.size() : header.expandedSize;
    uint64_t capacity = output + 2 * uint64_t{file.size()} - 1;
    return capacity > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(capacity);
}

}  // namespace

// Blocks are not filled when allocated (the loader's own tests hold what it writes), and
// freed blocks are held back from reuse for 32 MB of allocations instead of 256: the runs
// allocate and free a few blocks each, and fresh pages for every one cost a third of the time.
extern "C" const char* __asan_default_options() { return "max_malloc_fill_size=0:quarantine_size_mb=32"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 200000) return 0;
    std::vector<uint8_t> file(data, data + size);
    TieExpandedSize(file);
    HeadlessPutFile("FUZZ.SHL", std::string(file.begin(), file.end()));
    LoadOnce(FAR_HEAP_DEFAULT, size);
    LoadOnce(JustTooLittle(file), size);
    HeadlessReset(FAR_HEAP_DEFAULT);
    return 0;
}

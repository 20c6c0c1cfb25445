// The far heap: a bounded arena the size of DOS conventional memory, counted exactly, so that
// FarCoreLeft means what it meant there.
#include <cstdlib>
#include <unordered_map>

#include "machine/pc.h"
#include "machine/reset.h"
#include "machine/system.h"

namespace {
uint32_t capacity = FAR_HEAP_DEFAULT;
uint32_t granted = 0;
std::unordered_map<void*, uint32_t>& Blocks() {
    // Never destroyed: blocks that a process holds at its end are still its own, not leaks,
    // and the leak checker runs after static destructors.
    static auto& blocks = *new std::unordered_map<void*, uint32_t>;
    return blocks;
}
}  // namespace

uint8_t* FarAlloc(uint32_t size) {
    if (size == 0 || size > capacity - granted) return nullptr;
    auto* block = static_cast<uint8_t*>(std::malloc(size));
    if (block == nullptr) return nullptr;
    Blocks()[block] = size;
    granted += size;
    return block;
}

void FarFree(void* block) {
    if (block == nullptr) return;
    auto it = Blocks().find(block);
    if (it == Blocks().end()) return;
    granted -= it->second;
    Blocks().erase(it);
    std::free(block);
}

uint32_t FarCoreLeft() { return capacity - granted; }

void PcResetFarHeap(uint32_t newCapacity) {
    for (auto& [block, size] : Blocks()) std::free(block);
    Blocks().clear();
    granted = 0;
    capacity = newCapacity;
}

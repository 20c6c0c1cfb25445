// Fuzz target: arbitrary terminal input through the key decoder.
//
// The first byte chooses where the Esc timeout strikes (every n-th byte, n = byte % 16; 0:
// only at the end) and, with its bit 16, the Linux console's key forms, with its bit 32
// st's; the rest is the input. Checked on every run: an extended prefix 0 is always
// followed by a non-zero scan code, the output stays in proportion to the input, and
// after a timeout the decoder is idle and takes the next key as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "machine/keydecode.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void CheckKeys(const std::vector<uint8_t>& keys) {
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == 0) {
            Check(i + 1 < keys.size() && keys[i + 1] != 0);
            ++i;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t every = data[0] % 16;
    KeyDecoder decoder{};
    decoder.linuxConsole = (data[0] & 16) != 0;
    decoder.stKeys = (data[0] & 32) != 0;
    decoder.altKnown = (data[0] & 64) != 0;
    std::vector<uint8_t> keys;
    for (size_t i = 1; i < size; ++i) {
        KeyDecodeByte(decoder, data[i], keys);
        if (every != 0 && i % every == 0 && KeyDecodeWaiting(decoder)) KeyDecodeTimeout(decoder, keys);
    }
    if (KeyDecodeWaiting(decoder)) KeyDecodeTimeout(decoder, keys);
    Check(!KeyDecodeWaiting(decoder));
    CheckKeys(keys);
    Check(keys.size() <= 3 * size);

    std::vector<uint8_t> next;
    KeyDecodeByte(decoder, 'a', next);
    Check(next.size() == 1 && next[0] == 'a');
    return 0;
}

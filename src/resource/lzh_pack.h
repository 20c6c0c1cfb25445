// The LZH packer: makes streams that LzhExpand turns back into the packer's input. Used by
// shltool, the tests and the benchmarks; the shell itself only decodes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// One item of a stream: a literal byte, or a copy of earlier bytes.
struct LzhItem {
    uint16_t length;  ///< 0 for a literal, else the bytes copied (LZH_MIN_COPY to LZH_MAX_COPY)
    uint16_t value;   ///< the literal byte, or the copy's offset: distance back minus 1 (0-4095)
};

/// The widest hash table of the packer's match finder, in bits of hash; a short input gets a
/// narrower one.
constexpr unsigned LZH_HASH_BITS_MAX = 15;

/// The match finder's hash of a prefix (its bytes in key from the top down) into bits bits:
/// the top bits of a multiplicative hash, so that prefixes alike at a wide table are alike at
/// every narrower one. Known here so that tests can make prefixes that all collide.
constexpr uint32_t LzhPrefixHash(uint32_t key, unsigned bits) { return (key * 2654435761u) >> (32 - bits); }

/// The items that LzhPack encodes for data: a cost-based parse, which splits the input into
/// the literals and copies that cost the fewest bits under the code tree as it stands when
/// they are coded. Copies reach over the whole window, the decoder's initial spaces included,
/// and never the window bytes that a decode has not written yet.
std::vector<LzhItem> LzhParseInput(const uint8_t* data, size_t size);

/// Encodes items as an LZH stream, the last byte filled up with zero bits. The items are not
/// checked: a copy may reach anything that the decoder's window would hold.
std::vector<uint8_t> LzhEncodeItems(const std::vector<LzhItem>& items);

/// The stream for data: LzhParseInput's items, encoded as they are chosen.
std::vector<uint8_t> LzhPack(const uint8_t* data, size_t size);

/// A whole "CMP1" container (method 2) holding LzhPack's stream for data. size must not
/// exceed 0xFFFFFFFF.
std::vector<uint8_t> LzhPackContainer(const uint8_t* data, size_t size);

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

/// How the input is split into items.
enum LzhParse {
    LZH_PARSE_GREEDY,  ///< take the longest match at each position
    LZH_PARSE_LAZY,    ///< emit a literal instead when the next position has a longer match
};

/// Splits data into items. Matches are searched over the whole window, the decoder's initial
/// spaces included, and never reach the window bytes that the decoder has not written yet;
/// among matches of equal length the nearest is taken.
std::vector<LzhItem> LzhParseInput(const uint8_t* data, size_t size, LzhParse parse);

/// Encodes items as an LZH stream, the last byte filled up with zero bits. The items are not
/// checked: a copy may reach anything that the decoder's window would hold.
std::vector<uint8_t> LzhEncodeItems(const std::vector<LzhItem>& items);

/// The stream for data: the lazy and the greedy parse are both encoded and the smaller wins
/// (the lazy one on a tie), so the result is never larger than the greedy stream.
std::vector<uint8_t> LzhPack(const uint8_t* data, size_t size);

/// A whole "CMP1" container (method 2) holding LzhPack's stream for data. size must not
/// exceed 0xFFFFFFFF.
std::vector<uint8_t> LzhPackContainer(const uint8_t* data, size_t size);

// The LZH decoder: LZSS over a 4096-byte window, literals and copy lengths coded with one
// adaptive Huffman tree, copy offsets with a fixed prefix code for their upper 6 bits.
#pragma once

#include <cstdint>

#include "resource/source_sink.h"

constexpr uint32_t LZH_WINDOW = 4096;        ///< window size; positions are taken modulo it
constexpr uint32_t LZH_MAX_COPY = 30;        ///< longest copy, in bytes
constexpr uint32_t LZH_MIN_COPY = 3;         ///< shortest copy, in bytes
constexpr uint32_t LZH_SYMBOLS = 284;        ///< 0-255 literals, 256 + n - 3 a copy of n bytes
constexpr uint32_t LZH_NODES = 567;          ///< nodes of the code tree; a child >= it is a leaf
constexpr uint32_t LZH_ROOT = 566;           ///< slot of the root
constexpr uint32_t LZH_WEIGHT_LIMIT = 0x8000;  ///< root weight at which the tree is rebuilt
constexpr uint32_t LZH_START_POS = 4066;     ///< first write position in the window
constexpr uint8_t LZH_FILL = 0x20;           ///< byte in every window position when a decode starts

/// Expands an LZH stream: reads at most packedSize bytes from the source (zero bits after
/// them) and delivers expandedSize bytes to the sink, both reached as kinds says and advanced
/// in place. A copy that would run past expandedSize is cut there. Returns the bytes
/// delivered: expandedSize, or 0 when it is 0. Every call starts from the initial window and
/// tree and keeps its tables to itself, so decodes may run side by side.
uint32_t LzhExpand(PtrSlot* source, PtrSlot* sink, uint32_t expandedSize, uint32_t packedSize,
                   uint16_t kinds);

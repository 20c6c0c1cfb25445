// Yardsticks for the benchmarks: a decoder written plainly, one step at a time, and a plain
// greedy encoder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "resource/source_sink.h"

/// The plain decoder: bit by bit, each compressed byte through ReadSourceByte and
/// each output byte through WritePtr, a function call apiece.
uint32_t BaselineExpand(PtrSlot* source, PtrSlot* sink, uint32_t expandedSize, uint32_t packedSize, uint16_t kinds);

/// The classic greedy encoder: at each position the longest match in the window (the nearest
/// among equals), taken at once. Returns the stream.
std::vector<uint8_t> GreedyPack(const uint8_t* data, size_t size);

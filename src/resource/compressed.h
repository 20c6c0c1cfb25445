// The compressed containers "COMP" and "CMP1" on the path of BLoad.
#pragma once

#include <cstdint>

/// Which magic BLoad found.
enum ContainerKind { CONTAINER_COMP, CONTAINER_CMP1 };

constexpr uint16_t METHOD_LZH = 2;              ///< the only method that is decoded
constexpr uint32_t COMP_DATA_OFFSET = 8;        ///< "COMP": magic, expandedSize
constexpr uint32_t CMP1_DATA_OFFSET = 14;       ///< "CMP1": magic, method, expandedSize, packedSize
constexpr uint32_t EXPANDED_SIZE_LIMIT = 65535; ///< the most that an output block can hold

/// A container's header as read, one per load. Fields that a short file lacks stay 0.
struct ResourceHeader {
    uint16_t method;        ///< compression method; "COMP" has none and is taken as 1
    uint32_t expandedSize;  ///< bytes after decoding
    uint32_t packedSize;    ///< compressed bytes after the header ("CMP1" only; else 0)
};

/// The compressed path of BLoad: file is open just after the four magic bytes. Stores a new
/// block (or null) in *slot and returns BLoad's result: expandedSize once the output block is
/// granted, else 0. Unsupported containers and methods end the process.
uint32_t BLoadCompressed(int file, ContainerKind kind, const char* name, uint8_t** slot);

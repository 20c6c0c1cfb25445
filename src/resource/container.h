// The layout of the compressed containers "COMP" and "CMP1": which one a file is, and the
// fields of its header. The loader, the packer and shltool read and write them through here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// What a file's first four bytes make it.
enum ContainerKind { CONTAINER_RAW, CONTAINER_COMP, CONTAINER_CMP1 };

constexpr size_t CONTAINER_MAGIC_SIZE = 4;
constexpr char COMP_MAGIC[] = "COMP";
constexpr char CMP1_MAGIC[] = "CMP1";

constexpr uint16_t METHOD_LZH = 2;         ///< the only method that is decoded
constexpr uint16_t METHOD_COMP = 1;        ///< the method a "COMP" container is taken to have
constexpr uint32_t COMP_DATA_OFFSET = 8;   ///< "COMP": magic, expandedSize (32 bits)
constexpr uint32_t CMP1_DATA_OFFSET = 14;  ///< "CMP1": magic, method (16), expandedSize (32), packedSize (32)

/// A container's header fields, little-endian in the file.
struct ResourceHeader {
    uint16_t method;        ///< compression method; "COMP" has none and is taken as METHOD_COMP
    uint32_t expandedSize;  ///< bytes after decoding
    uint32_t packedSize;    ///< compressed bytes after the header ("CMP1" only; else 0)
};

/// The container that length bytes at start begin with: "COMP" or "CMP1" as the first four
/// bytes, else raw (also for files shorter than four bytes).
ContainerKind ContainerOf(const uint8_t* start, size_t length);

/// The header of a container of the given kind from the bytes that follow its magic (length of
/// them); fields that the bytes do not reach read as 0.
ResourceHeader ParseHeader(ContainerKind kind, const uint8_t* fields, size_t length);

/// The bytes of a "CMP1" container's header, magic included (CMP1_DATA_OFFSET of them).
std::vector<uint8_t> Cmp1Header(const ResourceHeader& header);

/*
 * Tells a compressed container from a raw file by its magic, and converts header fields between
 * ResourceHeader and little-endian bytes: ParseHeader reads them and Cmp1Header writes them.
 */
#include "resource/container.h"

#include <cstring>

namespace {

/// The little-endian number of the given width at offset at; bytes beyond length read as 0.
uint32_t ReadLe(const uint8_t* bytes, size_t length, size_t at, int width) {
    uint32_t value = 0;
    // Bytes are taken from the highest down, each shifted in below the ones before; bytes 34 12
    // with width 2 give 0x1234, and a byte past length adds 0.
    for (int i = width - 1; i >= 0; --i) value = value << 8 | (at + i < length ? bytes[at + i] : 0u);
    return value;
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

ContainerKind ContainerOf(const uint8_t* start, size_t length) {
    // Shorter input is raw before memcmp could read past it.
    if (length < CONTAINER_MAGIC_SIZE) return CONTAINER_RAW;
    if (std::memcmp(start, COMP_MAGIC, CONTAINER_MAGIC_SIZE) == 0) return CONTAINER_COMP;
    if (std::memcmp(start, CMP1_MAGIC, CONTAINER_MAGIC_SIZE) == 0) return CONTAINER_CMP1;
    return CONTAINER_RAW;
}

ResourceHeader ParseHeader(ContainerKind kind, const uint8_t* fields, size_t length) {
    ResourceHeader header{};
    if (kind == CONTAINER_COMP) {
        header.method = METHOD_COMP;
        header.expandedSize = ReadLe(fields, length, 0, 4);
    } else if (kind == CONTAINER_CMP1) {
        header.method = static_cast<uint16_t>(ReadLe(fields, length, 0, 2));
        header.expandedSize = ReadLe(fields, length, 2, 4);
        header.packedSize = ReadLe(fields, length, 6, 4);
    }
    return header;
}

std::vector<uint8_t> Cmp1Header(const ResourceHeader& header) {
    std::vector<uint8_t> bytes(CMP1_MAGIC, CMP1_MAGIC + CONTAINER_MAGIC_SIZE);
    // Order and widths match what ParseHeader reads after the magic: method at 0, expandedSize at
    // 2, packedSize at 6.
    PutLe(bytes, header.method, 2);
    PutLe(bytes, header.expandedSize, 4);
    PutLe(bytes, header.packedSize, 4);
    return bytes;
}

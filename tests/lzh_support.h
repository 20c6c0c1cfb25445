// Helpers for the tests of the compressed containers, the decoder and the packer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// A reference stream of tests/fixtures/vectors: NAME.cmp1 and the digest in NAME.sha256.
struct ReferenceVector {
    std::string name;       ///< file name without extension
    uint32_t expandedSize;  ///< from the container's header
    uint32_t packedSize;    ///< from the container's header
    std::string container;  ///< the whole .cmp1 file
    std::string sha256;     ///< expected digest of the expanded bytes
};

/// The three reference streams, read from the source tree.
const std::vector<ReferenceVector>& ReferenceVectors();

/// English text: the expansion of the license-apache reference stream (11358 bytes).
std::string LicenseText();

/// A "CMP1" container: header with the given fields, then stream.
std::string MakeCmp1(uint16_t method, uint32_t expandedSize, uint32_t packedSize, const std::string& stream);

/// The stream of a container (the bytes after the 14-byte header).
std::string StreamOf(const std::string& container);

/// Decodes stream from far memory into far memory, each exactly as large as its size, so that
/// a read or write outside them is caught by the sanitizer build. bytesTaken receives how far
/// the source slot moved.
std::string ExpandFromMemory(const std::string& stream, uint32_t expandedSize, uint32_t packedSize,
                             uint32_t* bytesTaken = nullptr);

/// Loads bytes through BLoad as the file NAME.SHL, served from memory on the headless PC.
/// Returns BLoad's result; the loaded bytes go to *loaded when it is non-zero.
uint32_t LoadThroughBLoad(const std::string& bytes, std::string* loaded);

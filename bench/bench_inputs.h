// Inputs that the compression benchmarks share: text, binary, and the reference streams.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// A named input. Empty bytes and a non-empty problem mean the input could not be made.
struct BenchInput {
    std::string name;
    std::vector<std::vector<uint8_t>> chunks;  ///< packed and decoded one by one
    std::string problem;                       ///< why the input is missing, if it is
};

/// The documents of the demo set, in the order of the "demo" input's chunks.
inline constexpr const char* DEMO_DOCUMENTS[] = {"INSTRUCT.SHL", "LAST.SHL",     "MENU.SHL", "NAME.SHL",
                                                 "ORDER.SHL",    "PRODUCTS.SHL", "QUICK.SHL"};

/// The inputs by name:
/// - "licenses": 1 MiB of English text: the regular files of /usr/share/common-licenses in
///   file-name order, repeated five times, the first 1,048,576 bytes kept, in 64,000-byte
///   chunks (17 of them, the last one shorter);
/// - "true": the program /bin/true;
/// - "bin": machine code: the first 1 MiB of the ELF files of /usr/bin in name order, in
///   64,000-byte chunks;
/// - "img": a grey image of 320 x 200 pixels, one byte each (64,000 bytes), made here;
/// - "b64": base64 text in lines of 76 of patternless bytes, four chunks of 64,000;
/// - "png": a PNG image of 320 x 200 pixels, made here with libpng (deflated pixels, as
///   every PNG file holds);
/// - "license-apache", "repeat-e5", "pem-rebuild": the texts behind the reference streams;
/// - "demo": the documents of the demo set (demo/docs), one chunk each;
/// - "zeros", "abab", "ab-random", "collide": the packer's worst inputs, 64,000 bytes each
///   (tests/lzh_worst_inputs.h).
const BenchInput& GetBenchInput(const std::string& name);

/// Bytes of every chunk together.
size_t TotalBytes(const BenchInput& input);

/// The whole of a file; empty when it cannot be read.
std::vector<uint8_t> ReadBytes(const std::string& path);

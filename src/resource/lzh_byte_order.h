// Byte-order-free loads for the decoder's and the packer's word-at-a-time loops.
#pragma once

#include <cstdint>

/// The eight bytes at p as one number, the first byte on top, whatever the CPU's byte order.
/// Compilers turn the shifts into one load (and a byte swap where the CPU needs one).
inline uint64_t LzhLoadBigEndian64(const uint8_t* p) {
    return uint64_t(p[0]) << 56 | uint64_t(p[1]) << 48 | uint64_t(p[2]) << 40 | uint64_t(p[3]) << 32 |
           uint64_t(p[4]) << 24 | uint64_t(p[5]) << 16 | uint64_t(p[6]) << 8 | uint64_t(p[7]);
}

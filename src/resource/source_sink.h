// The LZH decoder's byte source and byte sink, and the word that says how each is reached.
#pragma once

#include <cstdint>
#include <cstdio>

// PtrKinds: bits 0-3 name the source kind, bits 8-11 the sink kind.
constexpr uint16_t PTR_IN_MASK = 0x000F;
constexpr uint16_t PTR_OUT_MASK = 0x0F00;
constexpr uint16_t PTR_IN_HANDLE = 0x0001;   ///< source: an open file handle (never served)
constexpr uint16_t PTR_IN_STREAM = 0x0002;   ///< source: a buffered input stream
constexpr uint16_t PTR_IN_FAR = 0x0004;      ///< source: a far pointer
constexpr uint16_t PTR_OUT_REJECT1 = 0x0100; ///< sink kind without a meaning: rejected
constexpr uint16_t PTR_OUT_STREAM = 0x0200;  ///< sink: a buffered output stream
constexpr uint16_t PTR_OUT_FAR = 0x0400;     ///< sink: a far pointer
constexpr uint16_t PTR_OUT_REJECT2 = 0x0800; ///< sink kind without a meaning: rejected

/// One source or sink slot, owned by the decoder's caller and advanced in place. Only the
/// field that the kind names is used; the others are ignored.
struct PtrSlot {
    uint8_t* far = nullptr;        ///< PTR_IN_FAR / PTR_OUT_FAR: address of the next byte
    int32_t handle = -1;           ///< PTR_IN_HANDLE: the open file, widened to 32 bits
    std::FILE* stream = nullptr;   ///< PTR_IN_STREAM / PTR_OUT_STREAM: the buffered stream
};

/// The next byte of the source (0-255) as kinds' source field says. A far source advances
/// its pointer by one; a stream source past its end gives 0; an unknown kind gives 0 and moves
/// nothing; PTR_IN_HANDLE prints the reject message and ends the process.
uint8_t ReadSourceByte(PtrSlot* slot, uint16_t kinds);

/// Delivers one byte to the sink as kinds' sink field says. A far sink stores it and advances
/// by one; a stream sink puts it to the stream; an unknown kind discards it; 0x0100 and 0x0800
/// print the reject message and end the process.
void WritePtr(PtrSlot* slot, uint8_t byte, uint16_t kinds);

/// The reject of an unsupported source or sink kind: the message on standard output, screen
/// untouched, exit code 0.
[[noreturn]] void RejectPtrKind();

// The LZH decoder. Its tables live in fixed, process-wide memory; nothing is allocated.
//
// The source and the sink keep the one-byte-at-a-time meaning of ReadSourceByte and WritePtr,
// but the kinds are looked at once per decode: far memory on both sides (what BLoad uses) runs
// an inner loop that reads and writes the memory directly, and every other kind goes through
// ReadSourceByte and WritePtr byte by byte, in the order the bit reader asks for them.
#include <cstring>

#include "resource/lzh.h"
#include "resource/lzh_tree.h"

static_assert(offsetHigh[0] == 0 && offsetHigh[31] == 0 && offsetHigh[32] == 1 &&
              offsetHigh[79] == 3 && offsetHigh[80] == 4 && offsetHigh[143] == 11 &&
              offsetHigh[144] == 12 && offsetHigh[191] == 23 && offsetHigh[192] == 24 &&
              offsetHigh[239] == 47 && offsetHigh[240] == 48 && offsetHigh[255] == 63);
static_assert(offsetBits[0] == 3 && offsetBits[79] == 4 && offsetBits[143] == 5 &&
              offsetBits[191] == 6 && offsetBits[239] == 7 && offsetBits[255] == 8);

namespace {

LzhTree tree;                   // the code tree, shared by every decode
uint8_t window[LZH_WINDOW];     // the most recent output; 4066-4095 are not reset per decode

// The bit reader of the rules: a 16-bit buffer with the next bit on top, refilled one byte at
// a time through ReadSourceByte whenever 8 bits or fewer are left. Zero bytes stand in for
// the source once packedSize bytes have been taken.
struct CallBits {
    PtrSlot* source;      // the caller's source slot
    uint16_t kinds;       // the PtrKinds word
    uint32_t packedLeft;  // compressed bytes not yet taken
    uint16_t bitBuffer;   // next bit in bit 15
    uint8_t bitCount;     // valid bits in bitBuffer

    void Refill() {
        while (bitCount <= 8) {
            unsigned b = 0;
            if (packedLeft != 0) {
                b = ReadSourceByte(source, kinds);
                --packedLeft;
            }
            bitBuffer = static_cast<uint16_t>(bitBuffer | (b << (8 - bitCount)));
            bitCount = static_cast<uint8_t>(bitCount + 8);
        }
    }
    unsigned NextBit() {
        Refill();
        unsigned bit = bitBuffer >> 15;
        bitBuffer = static_cast<uint16_t>(bitBuffer << 1);
        --bitCount;
        return bit;
    }
    unsigned NextByte() {
        Refill();
        unsigned byte = bitBuffer >> 8;
        bitBuffer = static_cast<uint16_t>(bitBuffer << 8);
        bitCount = static_cast<uint8_t>(bitCount - 8);
        return byte;
    }
};

// The same bit sequence read straight from far memory, up to 64 bits at a time. It never
// touches a byte at or past packedSize, and it leaves the source slot where the one-byte
// reader would have left it.
struct FarBits {
    const uint8_t* data;  // first compressed byte
    uint32_t packedSize;  // bytes that may be read from data
    uint64_t taken;       // bytes moved into buffer so far, the zero bytes after the end included
    uint64_t buffer;      // next bit in bit 63; the bits below count are 0 or the stream's own
    unsigned count;       // valid bits in buffer

    // Brings count to 56 or more. Called with count <= 56.
    void Refill() {
        if (taken + 8 <= packedSize) {
            uint64_t v;
            std::memcpy(&v, data + taken, 8);
            buffer |= __builtin_bswap64(v) >> count;
            taken += (63 - count) >> 3;
            count |= 56;
            return;
        }
        while (count <= 56) {
            uint64_t b = taken < packedSize ? data[taken] : 0;
            ++taken;
            buffer |= b << (56 - count);
            count += 8;
        }
    }
    // Bytes the one-byte reader would have taken by now: it refills before each read to more
    // than 8 bits, and the last read of an item is always a single bit.
    uint32_t BytesTaken() const {
        uint64_t consumed = taken * 8 - count;
        uint64_t bytes = (consumed + 15) >> 3;
        return bytes < packedSize ? static_cast<uint32_t>(bytes) : packedSize;
    }
};

unsigned LzhReadSymbol(CallBits& bits) {
    unsigned c = tree.child[LZH_ROOT];
    while (c < LZH_NODES) c = tree.child[c + bits.NextBit()];
    unsigned symbol = c - LZH_NODES;
    LzhUpdateTree(tree, symbol);
    return symbol;
}

unsigned LzhReadOffset(CallBits& bits) {
    unsigned i = bits.NextByte();
    unsigned v = offsetHigh[i];
    for (unsigned n = offsetBits[i] - 2u; n > 0; --n) i = i * 2 + bits.NextBit();
    return v * 64 + (i % 64);
}

inline unsigned LzhReadSymbol(FarBits& bits) {
    if (bits.count < 32) bits.Refill();
    unsigned c = tree.child[LZH_ROOT];
    while (c < LZH_NODES) {
        // Far deeper than any tree that weights below 0x8000 can grow, but never assumed.
        if (__builtin_expect(bits.count == 0, 0)) bits.Refill();
        c = tree.child[c + static_cast<unsigned>(bits.buffer >> 63)];
        bits.buffer <<= 1;
        --bits.count;
    }
    unsigned symbol = c - LZH_NODES;
    LzhUpdateTree(tree, symbol);
    return symbol;
}

inline unsigned LzhReadOffset(FarBits& bits) {
    if (bits.count < 14) bits.Refill();
    unsigned i = static_cast<unsigned>(bits.buffer >> 56);
    unsigned length = offsetBits[i] + 6u;  // the code of the upper 6 bits, then the lower 6
    unsigned code = static_cast<unsigned>(bits.buffer >> (64 - length));
    bits.buffer <<= length;
    bits.count -= length;
    return offsetHigh[i] * 64u + (code & 63u);
}

struct FarSink {
    uint8_t* next;  // where the next byte goes
    void Put(uint8_t b) { *next++ = b; }
};

struct CallSink {
    PtrSlot* sink;   // the caller's sink slot
    uint16_t kinds;  // the PtrKinds word
    void Put(uint8_t b) { WritePtr(sink, b, kinds); }
};

template <class Bits, class Sink>
uint32_t Decode(Bits& bits, Sink& out, uint32_t expandedSize) {
    LzhInitTree(tree);
    std::memset(window, LZH_FILL, LZH_START_POS);
    unsigned writePos = LZH_START_POS;
    uint32_t produced = 0;
    // The end is tested between items only, never inside a copy.
    while (produced < expandedSize) {
        unsigned s = LzhReadSymbol(bits);
        if (s < 256) {
            auto b = static_cast<uint8_t>(s);
            out.Put(b);
            window[writePos] = b;
            writePos = (writePos + 1) & (LZH_WINDOW - 1);
            ++produced;
            continue;
        }
        unsigned from = writePos - LzhReadOffset(bits) - 1;
        uint32_t n = s - (256 - LZH_MIN_COPY);
        // Only a damaged stream copies past the end: the copy is cut there, so that nothing
        // is ever written past the output block.
        if (n > expandedSize - produced) n = expandedSize - produced;
        produced += n;
        // Byte by byte, each read after the one before it was stored: a copy may overlap the
        // bytes it writes.
        for (; n > 0; --n) {
            uint8_t b = window[from++ & (LZH_WINDOW - 1)];
            out.Put(b);
            window[writePos] = b;
            writePos = (writePos + 1) & (LZH_WINDOW - 1);
        }
    }
    return produced;
}

template <class Bits>
uint32_t DecodeTo(Bits& bits, PtrSlot* sink, uint32_t expandedSize, uint16_t kinds) {
    if ((kinds & PTR_OUT_MASK) == PTR_OUT_FAR) {
        FarSink out{sink->far};
        uint32_t produced = Decode(bits, out, expandedSize);
        sink->far = out.next;
        return produced;
    }
    CallSink out{sink, kinds};
    return Decode(bits, out, expandedSize);
}

}  // namespace

uint32_t LzhExpand(PtrSlot* source, PtrSlot* sink, uint32_t expandedSize, uint32_t packedSize,
                   uint16_t kinds) {
    if (expandedSize == 0) return 0;
    if ((kinds & PTR_IN_MASK) == PTR_IN_FAR) {
        FarBits bits{source->far, packedSize, 0, 0, 0};
        uint32_t produced = DecodeTo(bits, sink, expandedSize, kinds);
        source->far += bits.BytesTaken();
        return produced;
    }
    CallBits bits{source, kinds, packedSize, 0, 0};
    return DecodeTo(bits, sink, expandedSize, kinds);
}

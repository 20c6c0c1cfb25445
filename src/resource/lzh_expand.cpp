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
uint8_t window[LZH_WINDOW];     // the most recent output

// Every decode starts with the whole window filled: positions 4066-4095 too, which a sound
// stream writes before it reads them. A damaged stream that reads them early then gets the
// same bytes whatever was decoded before, instead of the previous load's leftovers.
void LzhStartWindow() { std::memset(window, LZH_FILL, LZH_WINDOW); }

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

// LzhUpdateTree for the symbol whose walk just visited the slots path[0] (the root) to
// end[-1] (its leaf). Until a node moves, the path is the chain of parent links, and reading
// it instead keeps the loads of one level from waiting on the level below.
__attribute__((always_inline)) inline void LzhUpdateAlong(unsigned symbol, const uint32_t* path, const uint32_t* end) {
    if (tree.weight[LZH_ROOT] == LZH_WEIGHT_LIMIT) {
        LzhUpdateTree(tree, symbol);  // rebuilds first; the path is void then
        return;
    }
    while (end != path) {
        unsigned c = *--end;
        unsigned k = ++tree.weight[c];
        if (__builtin_expect(tree.weight[c + 1] < k, 0)) {
            // A node moved: from here on only the parent links tell the way up.
            for (c = tree.parent[LzhMoveUp(tree, c, k)]; c != 0; c = tree.parent[c]) {
                k = ++tree.weight[c];
                if (tree.weight[c + 1] < k) c = LzhMoveUp(tree, c, k);
            }
            return;
        }
    }
}

// The tree keeps the sibling property, so it is a Huffman tree of its weights; with every
// weight at least 1 and the root at most 0x8000, no leaf lies deeper than 21 (a leaf at depth
// d needs a root of at least Fibonacci(d + 2), and Fibonacci(24) > 0x8000). So a walk that
// starts with 32 bits or more in the buffer cannot run out. Should it ever take more than it
// had, it is done again bit by bit with refills, so the result is right either way.
constexpr unsigned LZH_WALK_BITS = 32;

__attribute__((always_inline)) inline unsigned LzhReadSymbol(FarBits& bits) {
    if (bits.count < LZH_WALK_BITS) bits.Refill();
    uint32_t path[LZH_NODES];  // a walk only ever goes down to lighter, lower slots
    uint32_t* end = path;
    uint64_t buffer = bits.buffer;
    *end++ = LZH_ROOT;
    unsigned c = tree.child[LZH_ROOT];
    do {
        unsigned slot = c + static_cast<unsigned>(buffer >> 63);
        buffer <<= 1;
        *end++ = slot;
        c = tree.child[slot];
    } while (c < LZH_NODES);
    auto used = static_cast<unsigned>(end - path - 1);
    if (__builtin_expect(used <= bits.count, 1)) {
        bits.buffer = buffer;
        bits.count -= used;
    } else {
        end = path;
        *end++ = LZH_ROOT;
        c = tree.child[LZH_ROOT];
        do {
            if (bits.count == 0) bits.Refill();
            unsigned slot = c + static_cast<unsigned>(bits.buffer >> 63);
            bits.buffer <<= 1;
            --bits.count;
            *end++ = slot;
            c = tree.child[slot];
        } while (c < LZH_NODES);
    }
    unsigned symbol = c - LZH_NODES;
    LzhUpdateAlong(symbol, path, end);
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

struct CallSink {
    PtrSlot* sink;   // the caller's sink slot
    uint16_t kinds;  // the PtrKinds word
    void Put(uint8_t b) { WritePtr(sink, b, kinds); }
};

template <class Bits, class Sink>
uint32_t Decode(Bits& bits, Sink& out, uint32_t expandedSize) {
    LzhInitTree(tree);
    LzhStartWindow();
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

// Decode into far memory. For the first 4096 bytes the window serves the copies as the rules
// say; after that every copy lies within the output already written, so copies are taken from
// there and the window is no longer kept (the next decode starts it afresh).
template <class Bits>
uint32_t DecodeToFar(Bits& bits, uint8_t* out, uint32_t expandedSize) {
    LzhInitTree(tree);
    LzhStartWindow();
    unsigned writePos = LZH_START_POS;
    uint32_t produced = 0;
    uint32_t windowed = expandedSize < LZH_WINDOW ? expandedSize : LZH_WINDOW;
    while (produced < windowed) {
        unsigned s = LzhReadSymbol(bits);
        if (s < 256) {
            out[produced++] = window[writePos] = static_cast<uint8_t>(s);
            writePos = (writePos + 1) & (LZH_WINDOW - 1);
            continue;
        }
        unsigned from = writePos - LzhReadOffset(bits) - 1;
        uint32_t n = s - (256 - LZH_MIN_COPY);
        if (n > expandedSize - produced) n = expandedSize - produced;  // see Decode
        for (; n > 0; --n) {
            out[produced++] = window[writePos] = window[from++ & (LZH_WINDOW - 1)];
            writePos = (writePos + 1) & (LZH_WINDOW - 1);
        }
    }
    if (produced == expandedSize) return produced;

    while (produced < expandedSize) {
        unsigned s = LzhReadSymbol(bits);
        if (s < 256) {
            out[produced++] = static_cast<uint8_t>(s);
            continue;
        }
        uint32_t distance = LzhReadOffset(bits) + 1;
        uint32_t n = s - (256 - LZH_MIN_COPY);
        uint8_t* to = out + produced;
        const uint8_t* from = to - distance;
        uint32_t room = expandedSize - produced;
        if (n > room) n = room;  // see Decode
        produced += n;
        if (distance >= 8 && room >= LZH_MAX_COPY + 2) {
            // Eight at a time: each group reads only bytes stored before it, and the last may
            // run up to 7 bytes past the copy, which the next items overwrite, never past the
            // block.
            for (uint32_t k = 0; k < n; k += 8) std::memcpy(to + k, from + k, 8);
        } else if (distance == 1) {
            std::memset(to, *from, n);
        } else {
            for (uint32_t k = 0; k < n; ++k) to[k] = from[k];
        }
    }
    return produced;
}

template <class Bits>
uint32_t DecodeTo(Bits& bits, PtrSlot* sink, uint32_t expandedSize, uint16_t kinds) {
    if ((kinds & PTR_OUT_MASK) == PTR_OUT_FAR) {
        uint32_t produced = DecodeToFar(bits, sink->far, expandedSize);
        sink->far += produced;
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

// The LZH decoder. Each decode owns its tables (an LzhDecoder on LzhExpand's stack, of fixed
// size): nothing is allocated, and nothing is kept from one decode to the next.
//
// The source and the sink keep the one-byte-at-a-time meaning of ReadSourceByte and WritePtr,
// but the kinds are looked at once per decode. A far-memory source (what BLoad uses) is read
// up to 64 bits at a time and decoded through a prefix table (below); every other source goes
// through ReadSourceByte byte by byte and walks the tree bit by bit, in the order the bit
// reader asks for them. A far-memory sink is written directly, any other through WritePtr.
#include <cstddef>
#include <cstring>
#include <utility>

#include "resource/lzh.h"
#include "resource/lzh_byte_order.h"
#include "resource/lzh_tree.h"

static_assert(offsetHigh[0] == 0 && offsetHigh[31] == 0 && offsetHigh[32] == 1 &&
              offsetHigh[79] == 3 && offsetHigh[80] == 4 && offsetHigh[143] == 11 &&
              offsetHigh[144] == 12 && offsetHigh[191] == 23 && offsetHigh[192] == 24 &&
              offsetHigh[239] == 47 && offsetHigh[240] == 48 && offsetHigh[255] == 63);
static_assert(offsetBits[0] == 3 && offsetBits[79] == 4 && offsetBits[143] == 5 &&
              offsetBits[191] == 6 && offsetBits[239] == 7 && offsetBits[255] == 8);

namespace {

// The prefix table: for every value of the next LZH_PREFIX_BITS bits of the stream, the slot
// that a walk from the root reaches with them and how many of them it takes (fewer where it
// meets a leaf first). A symbol whose code is that short is found with one look-up; a longer
// one goes on bit by bit from the slot reached.
//
// The table depends only on the child links of the slots that its walks read: the slots less
// than LZH_PREFIX_BITS deep. An update's move trades the contents of two slots; the table
// changes only when one of them is that shallow, and then only below that slot, so only the
// entries under its code are walked again, once the update is done. Most moves trade light,
// deep nodes, and the table is left alone.
constexpr unsigned LZH_PREFIX_BITS = 5;

struct PrefixTable {
    uint16_t entry[1u << LZH_PREFIX_BITS];  // slot reached | bits taken << 10
    uint8_t code[LZH_NODES];                 // the bits that lead to each shallow slot
};

// Everything a decode works on, from its first bit to its last.
struct LzhDecoder {
    LzhTree tree;                  // the code tree
    uint8_t window[LZH_WINDOW];    // the most recent output
    PrefixTable prefix;            // for a far-memory source
    LzhShallowTrades shallow;      // the trades of the update under way, for the prefix table
};

// Every decode starts with the whole window filled: positions 4066-4095 too, which a sound
// stream writes before it reads them. A damaged stream that reads them early then gets
// spaces there, as in any other decode.
void LzhStartWindow(LzhDecoder& d) { std::memset(d.window, LZH_FILL, LZH_WINDOW); }

// The plain bit reader: a 16-bit buffer with the next bit on top, refilled one byte at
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

unsigned LzhReadSymbol(LzhDecoder& d, CallBits& bits) {
    unsigned c = d.tree.child[LZH_ROOT];
    while (c < LZH_NODES) c = d.tree.child[c + bits.NextBit()];
    unsigned symbol = c - LZH_NODES;
    LzhUpdateTree(d.tree, symbol);
    return symbol;
}

unsigned LzhReadOffset(CallBits& bits) {
    unsigned i = bits.NextByte();
    unsigned v = offsetHigh[i];
    for (unsigned n = offsetBits[i] - 2u; n > 0; --n) i = i * 2 + bits.NextBit();
    return v * 64 + (i % 64);
}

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
            buffer |= LzhLoadBigEndian64(data + taken) >> count;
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

constexpr uint16_t PrefixEntry(size_t slot, unsigned bits) { return static_cast<uint16_t>(slot | bits << 10); }

// Writes the entries under slot, which lies depth levels deep (less than LZH_PREFIX_BITS) and
// is reached by code, and the codes of the shallow slots below it.
void PrefixFill(LzhDecoder& d, size_t slot, unsigned depth, unsigned code) {
    if (depth == LZH_PREFIX_BITS) {
        d.prefix.entry[code] = PrefixEntry(slot, depth);
        return;
    }
    d.prefix.code[slot] = static_cast<uint8_t>(code);
    size_t c = d.tree.child[slot];
    if (c >= LZH_NODES) {
        unsigned first = code << (LZH_PREFIX_BITS - depth);
        unsigned n = 1u << (LZH_PREFIX_BITS - depth);
        for (unsigned i = 0; i < n; ++i) d.prefix.entry[first + i] = PrefixEntry(slot, depth);
        return;
    }
    PrefixFill(d, c, depth + 1, code << 1);
    PrefixFill(d, c + 1, depth + 1, code << 1 | 1);
}

void PrefixBuild(LzhDecoder& d) { PrefixFill(d, LZH_ROOT, 0, 0); }

// Walks the entries again under the shallow slots that an update traded. The shallower first:
// a slot's code changes only when a slot above it trades, and that one's walk sets it anew.
__attribute__((noinline)) void PrefixRepair(LzhDecoder& d) {
    LzhShallowTrades& traded = d.shallow;
    const LzhTree& tree = d.tree;
    uint16_t* slots = traded.slot;
    // Mostly one trade, two slots: an insertion sort is the quickest.
    for (unsigned i = 1; i < traded.count; ++i)
        for (unsigned j = i; j > 0 && tree.depth[slots[j]] < tree.depth[slots[j - 1]]; --j) std::swap(slots[j], slots[j - 1]);
    for (unsigned i = 0; i < traded.count; ++i)
        if (tree.depth[slots[i]] < LZH_PREFIX_BITS) PrefixFill(d, slots[i], tree.depth[slots[i]], d.prefix.code[slots[i]]);
    traded.count = 0;
}

// An offset takes at most 8 + 6 bits.
constexpr unsigned LZH_LONGEST_OFFSET = 14;

// The symbol whose code starts at the top of the buffer, and the tree's update for it. One
// refill here covers the symbol and the offset that may follow it.
__attribute__((always_inline)) inline unsigned LzhReadSymbol(LzhDecoder& d, FarBits& bits) {
    LzhTree& tree = d.tree;
    if (bits.count < LZH_LONGEST_CODE + LZH_LONGEST_OFFSET) bits.Refill();
    unsigned e = d.prefix.entry[bits.buffer >> (64 - LZH_PREFIX_BITS)];
    size_t slot = e & 0x3FF;
    unsigned depth = e >> 10;
    bits.buffer <<= depth;
    bits.count -= depth;
    unsigned c = tree.child[slot];
    while (c < LZH_NODES) {  // a code longer than the table's bits
        slot = c + static_cast<size_t>(bits.buffer >> 63);
        bits.buffer <<= 1;
        --bits.count;
        ++depth;
        c = tree.child[slot];
    }
    unsigned symbol = c - LZH_NODES;
    if (__builtin_expect(tree.weight[LZH_ROOT] == LZH_WEIGHT_LIMIT, 0)) {
        LzhRebuildTree(tree);
        PrefixBuild(d);
        slot = tree.parent[LZH_NODES + symbol];
        depth = tree.depth[slot];
    }
    LzhCountPath(tree, slot, depth, &d.shallow);
    if (__builtin_expect(d.shallow.count != 0, 0)) PrefixRepair(d);
    return symbol;
}

inline unsigned LzhReadOffset(FarBits& bits) {
    unsigned i = static_cast<unsigned>(bits.buffer >> 56);
    unsigned length = offsetBits[i] + 6u;  // the code of the upper 6 bits, then the lower 6
    unsigned code = static_cast<unsigned>(bits.buffer >> (64 - length));
    bits.buffer <<= length;
    bits.count -= length;
    return offsetHigh[i] * 64u + (code & 63u);
}

void StartTree(LzhDecoder& d, CallBits&) { LzhInitTree(d.tree); }
void StartTree(LzhDecoder& d, FarBits&) {
    LzhInitTree(d.tree);
    PrefixBuild(d);
    d.shallow.below = LZH_PREFIX_BITS;
    d.shallow.count = 0;
}

struct CallSink {
    PtrSlot* sink;   // the caller's sink slot
    uint16_t kinds;  // the PtrKinds word
    void Put(uint8_t b) { WritePtr(sink, b, kinds); }
};

template <class Bits, class Sink>
uint32_t Decode(LzhDecoder& d, Bits& bits, Sink& out, uint32_t expandedSize) {
    StartTree(d, bits);
    LzhStartWindow(d);
    uint8_t* const window = d.window;
    unsigned writePos = LZH_START_POS;
    uint32_t produced = 0;
    // The end is tested between items only, never inside a copy.
    while (produced < expandedSize) {
        unsigned s = LzhReadSymbol(d, bits);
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

// Decode into far memory. For the first 4096 bytes the copies come from the window, as in
// every decode; after that every copy lies within the output already written, so copies are
// taken from there and the window is no longer kept.
template <class Bits>
uint32_t DecodeToFar(LzhDecoder& d, Bits& bits, uint8_t* out, uint32_t expandedSize) {
    StartTree(d, bits);
    LzhStartWindow(d);
    uint8_t* const window = d.window;
    unsigned writePos = LZH_START_POS;
    uint32_t produced = 0;
    uint32_t windowed = expandedSize < LZH_WINDOW ? expandedSize : LZH_WINDOW;
    while (produced < windowed) {
        unsigned s = LzhReadSymbol(d, bits);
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

    uint8_t* to = out + produced;
    uint8_t* const end = out + expandedSize;
    // Up to here a copy may write 32 bytes whatever its length: the bytes past the copy are
    // overwritten by the next items, and the block's end is never passed.
    const uint8_t* const roomy = expandedSize >= 2 * 16 ? end - 2 * 16 : out;
    while (to < end) {
        unsigned s = LzhReadSymbol(d, bits);
        if (s < 256) {
            *to++ = static_cast<uint8_t>(s);
            continue;
        }
        size_t distance = LzhReadOffset(bits) + 1;
        size_t n = s - (256 - LZH_MIN_COPY);
        const uint8_t* from = to - distance;
        if (to <= roomy && distance >= 16) {
            // Two groups of 16: each reads only bytes stored before it, since the copy's
            // source starts 16 bytes or more before its first byte.
            std::memcpy(to, from, 16);
            std::memcpy(to + 16, from + 16, 16);
            to += n;
            continue;
        }
        if (n > static_cast<size_t>(end - to)) n = static_cast<size_t>(end - to);  // see Decode
        if (distance == 1) {
            std::memset(to, *from, n);
        } else {
            for (size_t k = 0; k < n; ++k) to[k] = from[k];
        }
        to += n;
    }
    return expandedSize;
}

template <class Bits>
uint32_t DecodeTo(LzhDecoder& d, Bits& bits, PtrSlot* sink, uint32_t expandedSize, uint16_t kinds) {
    if ((kinds & PTR_OUT_MASK) == PTR_OUT_FAR) {
        uint32_t produced = DecodeToFar(d, bits, sink->far, expandedSize);
        sink->far += produced;
        return produced;
    }
    CallSink out{sink, kinds};
    return Decode(d, bits, out, expandedSize);
}

}  // namespace

uint32_t LzhExpand(PtrSlot* source, PtrSlot* sink, uint32_t expandedSize, uint32_t packedSize,
                   uint16_t kinds) {
    if (expandedSize == 0) return 0;
    LzhDecoder d;  // set up by the decode's start, as far as it is read
    if ((kinds & PTR_IN_MASK) == PTR_IN_FAR) {
        FarBits bits{source->far, packedSize, 0, 0, 0};
        uint32_t produced = DecodeTo(d, bits, sink, expandedSize, kinds);
        source->far += bits.BytesTaken();
        return produced;
    }
    CallBits bits{source, kinds, packedSize, 0, 0};
    return DecodeTo(d, bits, sink, expandedSize, kinds);
}

// The LZH decoder. Each decode owns its tables (an LzhDecoder on LzhExpand's stack, of fixed
// size): nothing is allocated, and nothing is kept from one decode to the next.
//
// The source and the sink keep the one-byte-at-a-time meaning of ReadSourceByte and WritePtr,
// but the kinds are looked at once per decode. From far memory into far memory (what BLoad
// does) the stream is read up to 64 bits at a time, decoded through a prefix table (below) and
// written straight into the output; every other pairing goes through ReadSourceByte byte by
// byte, walks the tree bit by bit in the order the bit reader asks for them, and writes through
// the window, to far memory directly or through WritePtr.
#include <algorithm>
#include <cstddef>
#include <cstring>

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
// entries under its code are walked again, right after the move. Most moves trade light, deep
// nodes, and the table is left alone.
constexpr unsigned LZH_PREFIX_BITS = 5;

struct PrefixTable {
    uint16_t slot[1u << LZH_PREFIX_BITS];   // the slot reached
    uint8_t bits[1u << LZH_PREFIX_BITS];    // the bits taken to reach it
    uint8_t code[LZH_NODES];                 // the bits that lead to each shallow slot
    uint8_t depth[LZH_NODES];                // each slot's depth where it is shallow, else
                                             // LZH_PREFIX_BITS
};

// Everything a decode works on, from its first bit to its last.
struct LzhDecoder {
    LzhTree tree;                  // the code tree
    uint8_t window[LZH_WINDOW];    // the most recent output, for a sink reached a byte at a time
    PrefixTable prefix;            // for a far-memory source into a far-memory sink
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

void PrefixEntry(LzhDecoder& d, unsigned index, size_t slot, unsigned bits) {
    d.prefix.slot[index] = static_cast<uint16_t>(slot);
    d.prefix.bits[index] = static_cast<uint8_t>(bits);
}

// Marks slot, which lies LZH_PREFIX_BITS deep, and the slots below it deep: a trade may have
// moved slots that were shallow down to there. Those form the top of the subtree that moved,
// so the walk ends at the first slot that is marked deep already.
void PrefixMarkDeep(LzhDecoder& d, size_t slot) {
    if (d.prefix.depth[slot] == LZH_PREFIX_BITS) return;
    d.prefix.depth[slot] = LZH_PREFIX_BITS;
    size_t c = d.tree.child[slot];
    if (c >= LZH_NODES) return;
    PrefixMarkDeep(d, c);
    PrefixMarkDeep(d, c + 1);
}

// Writes the entries under slot, which lies depth levels deep (less than LZH_PREFIX_BITS) and
// is reached by code, and the codes and depths of the slots below it.
void PrefixFill(LzhDecoder& d, size_t slot, unsigned depth, unsigned code) {
    if (depth == LZH_PREFIX_BITS) {
        PrefixEntry(d, code, slot, depth);
        PrefixMarkDeep(d, slot);
        return;
    }
    d.prefix.code[slot] = static_cast<uint8_t>(code);
    d.prefix.depth[slot] = static_cast<uint8_t>(depth);
    size_t c = d.tree.child[slot];
    if (c >= LZH_NODES) {
        unsigned first = code << (LZH_PREFIX_BITS - depth);
        unsigned n = 1u << (LZH_PREFIX_BITS - depth);
        for (unsigned i = 0; i < n; ++i) PrefixEntry(d, first + i, slot, depth);
        return;
    }
    PrefixFill(d, c, depth + 1, code << 1);
    PrefixFill(d, c + 1, depth + 1, code << 1 | 1);
}

void PrefixBuild(LzhDecoder& d) {
    std::memset(d.prefix.depth, LZH_PREFIX_BITS, sizeof d.prefix.depth);
    PrefixFill(d, LZH_ROOT, 0, 0);
}

// The update's move, keeping the prefix table. Of the two slots that trade, neither holds an
// ancestor of the other (an ancestor outweighs its descendants), and the slots above them keep
// their links, so each one's code and depth still stand: walking the entries again under
// whichever of the two is shallow makes the table right again. A trade of two deep slots
// changes nothing in it: what moves lies deeper still.
//
// Split in three so that the common move, to the next slot and deep, is a leaf function that
// saves no registers.
__attribute__((noinline)) size_t PrefixRepair(LzhDecoder& d, size_t c, size_t l) {
    if (d.prefix.depth[c] < LZH_PREFIX_BITS) PrefixFill(d, c, d.prefix.depth[c], d.prefix.code[c]);
    if (d.prefix.depth[l] < LZH_PREFIX_BITS) PrefixFill(d, l, d.prefix.depth[l], d.prefix.code[l]);
    return l;
}

__attribute__((always_inline)) inline size_t DecoderTrade(LzhDecoder& d, size_t c, size_t l, unsigned w) {
    LzhTrade(d.tree, c, l, w);
    if (__builtin_expect(std::min(d.prefix.depth[c], d.prefix.depth[l]) < LZH_PREFIX_BITS, 0)) return PrefixRepair(d, c, l);
    return l;
}

__attribute__((noinline)) size_t DecoderMoveFar(LzhDecoder& d, size_t c, unsigned w) {
    return DecoderTrade(d, c, LzhLastOfWeightFar(d.tree, c, w), w);
}

__attribute__((noinline)) size_t DecoderMoveUp(LzhDecoder& d, size_t c) {
    unsigned w = d.tree.weight[c];
    if (d.tree.weight[c + 2] <= w) return DecoderMoveFar(d, c, w);
    return DecoderTrade(d, c, c + 1, w);
}

// An offset takes at most 8 + 6 bits.
constexpr unsigned LZH_LONGEST_OFFSET = 14;

// The symbol whose code starts at the top of the buffer, and the tree's update for it. One
// refill here covers the symbol and the offset that may follow it. The caller has made sure
// that the tree is not due for its rebuild (see DecodeToFar).
__attribute__((always_inline)) inline unsigned LzhReadSymbolNoRebuild(LzhDecoder& d, FarBits& bits) {
    LzhTree& tree = d.tree;
    if (bits.count < LZH_LONGEST_CODE + LZH_LONGEST_OFFSET) bits.Refill();
    const size_t index = bits.buffer >> (64 - LZH_PREFIX_BITS);
    size_t slot = d.prefix.slot[index];
    unsigned taken = d.prefix.bits[index];
    bits.buffer <<= taken;
    bits.count -= taken;
    unsigned c = tree.child[slot];
    while (c < LZH_NODES) {  // a code longer than the table's bits
        slot = c + static_cast<size_t>(bits.buffer >> 63);
        bits.buffer <<= 1;
        --bits.count;
        c = tree.child[slot];
    }
    LzhCountPath(tree, slot, [&d](size_t moved) { return DecoderMoveUp(d, moved); });
    return c - LZH_NODES;
}

// The same with the rebuild when it is due: the symbol is read with the tree as it stands,
// and the tree is rebuilt before it is counted.
unsigned LzhReadSymbol(LzhDecoder& d, FarBits& bits) {
    if (d.tree.weight[LZH_ROOT] != LZH_WEIGHT_LIMIT) return LzhReadSymbolNoRebuild(d, bits);
    LzhTree& tree = d.tree;
    if (bits.count < LZH_LONGEST_CODE + LZH_LONGEST_OFFSET) bits.Refill();
    unsigned c = tree.child[LZH_ROOT];
    while (c < LZH_NODES) {
        c = tree.child[c + static_cast<size_t>(bits.buffer >> 63)];
        bits.buffer <<= 1;
        --bits.count;
    }
    unsigned symbol = c - LZH_NODES;
    LzhRebuildTree(tree);
    PrefixBuild(d);
    LzhCountPath(tree, tree.parent[LZH_NODES + symbol], [&d](size_t moved) { return DecoderMoveUp(d, moved); });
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

struct CallSink {
    PtrSlot* sink;   // the caller's sink slot
    uint16_t kinds;  // the PtrKinds word
    void Put(uint8_t b) { WritePtr(sink, b, kinds); }
};

struct FarSink {
    PtrSlot* sink;  // the caller's sink slot, advanced with each byte
    void Put(uint8_t b) { *sink->far++ = b; }
};

// The decode as the plain reader needs it: a byte at a time, through the window.
template <class Sink>
uint32_t Decode(LzhDecoder& d, CallBits& bits, Sink& out, uint32_t expandedSize) {
    LzhInitTree(d.tree);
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

// A copy of n bytes from distance bytes back, to the output at to, byte by byte. What lies
// before the output's start is window the decode has not written: spaces. (The window keeps
// the 4096 bytes before the next one, so a copy that reaches before the output's first byte
// reads a position that no output byte has been stored to yet.)
void CopyByteByByte(uint8_t* out, size_t at, size_t distance, size_t n) {
    for (size_t end = at + n; at < end; ++at) out[at] = at >= distance ? out[at - distance] : LZH_FILL;
}

// Decode into far memory, straight into the output: every copy reads the output written so
// far, or the spaces before it, so no window is kept.
//
// Most items take the fast loop, which tests one thing per item: that the next item cannot
// reach the end of the block or the tree's rebuild. A copy there writes 32 bytes whatever its
// length (the bytes past the copy are overwritten by the next items), and the rebuild comes
// at the start of the update of the symbol that finds the root at LZH_WEIGHT_LIMIT, which
// grows by one with each symbol: every item gives one byte at least, so a run of items that
// stops that many bytes short of where it started plus the symbols left meets no rebuild.
// The items near the end and the one that rebuilds are decoded one at a time, with every check.
uint32_t DecodeToFar(LzhDecoder& d, FarBits& bits, uint8_t* out, uint32_t expandedSize) {
    LzhInitTree(d.tree);
    PrefixBuild(d);
    uint8_t* to = out;
    uint8_t* const end = out + expandedSize;
    constexpr size_t ROOM = 32;  // what a copy in the fast loop may write
    const size_t roomy = expandedSize > ROOM ? expandedSize - ROOM : 0;
    while (to < end) {
        size_t symbolsLeft = LZH_WEIGHT_LIMIT - d.tree.weight[LZH_ROOT];  // before the rebuild
        size_t stop = std::min(roomy, static_cast<size_t>(to - out) + symbolsLeft);
        uint8_t* const limit = out + stop;
        while (to < limit) {
            unsigned s = LzhReadSymbolNoRebuild(d, bits);
            if (s < 256) {
                *to++ = static_cast<uint8_t>(s);
                continue;
            }
            size_t distance = LzhReadOffset(bits) + 1;
            size_t n = s - (256 - LZH_MIN_COPY);
            const size_t at = static_cast<size_t>(to - out);
            if (distance >= 16 && distance <= at) {
                // Two groups of 16: each reads only bytes stored before it, since the copy's
                // source starts 16 bytes or more before its first byte.
                std::memcpy(to, to - distance, 16);
                std::memcpy(to + 16, to - distance + 16, 16);
            } else if (distance == 1 && at != 0) {
                std::memset(to, to[-1], n);
            } else {
                CopyByteByByte(out, at, distance, n);
            }
            to += n;
        }
        if (to >= end) break;
        unsigned s = LzhReadSymbol(d, bits);
        if (s < 256) {
            *to++ = static_cast<uint8_t>(s);
            continue;
        }
        size_t distance = LzhReadOffset(bits) + 1;
        size_t n = s - (256 - LZH_MIN_COPY);
        // Only a damaged stream copies past the end: the copy is cut there, so that nothing
        // is ever written past the output block.
        if (n > static_cast<size_t>(end - to)) n = static_cast<size_t>(end - to);
        CopyByteByByte(out, static_cast<size_t>(to - out), distance, n);
        to += n;
    }
    return expandedSize;
}

}  // namespace

uint32_t LzhExpand(PtrSlot* source, PtrSlot* sink, uint32_t expandedSize, uint32_t packedSize,
                   uint16_t kinds) {
    if (expandedSize == 0) return 0;
    LzhDecoder d;  // set up by the decode's start, as far as it is read
    const bool farSink = (kinds & PTR_OUT_MASK) == PTR_OUT_FAR;
    if ((kinds & PTR_IN_MASK) == PTR_IN_FAR) {
        FarBits bits{source->far, packedSize, 0, 0, 0};
        uint32_t produced = 0;
        if (farSink) {
            produced = DecodeToFar(d, bits, sink->far, expandedSize);
            sink->far += produced;
        } else {
            // Rare: the plain way, reading the same bits from memory.
            CallBits plain{source, kinds, packedSize, 0, 0};
            CallSink out{sink, kinds};
            produced = Decode(d, plain, out, expandedSize);
            return produced;
        }
        source->far += bits.BytesTaken();
        return produced;
    }
    CallBits bits{source, kinds, packedSize, 0, 0};
    if (farSink) {
        FarSink out{sink};
        return Decode(d, bits, out, expandedSize);
    }
    CallSink out{sink, kinds};
    return Decode(d, bits, out, expandedSize);
}

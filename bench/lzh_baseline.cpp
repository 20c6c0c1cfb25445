/*
 * Decodes and encodes a sliding-window stream whose literals and copy lengths are coded by an
 * adaptive Huffman tree, kept in file-scope arrays shared by both directions. BaselineExpand
 * resets the bit reader and builds the tree with InitTree, then reads each symbol bit by bit
 * through ReadSymbol, which reweights the tree after every symbol. GreedyPack builds the same tree
 * and writes each symbol's path from leaf to root, updating it in the same order, so both ends
 * keep identical trees. Because all state is global, the two functions must not run interleaved or
 * on several threads.
 */
#include "lzh_baseline.h"

#include <cstring>

#include "resource/lzh.h"
#include "resource/lzh_tree.h"

namespace {

// ---- the decoder, one step at a time ----

uint16_t weight[LZH_NODES + 1];
// For a node, the index of the first of its two adjacent children; a value of at least LZH_NODES
// marks a leaf holding symbol value - LZH_NODES.
uint16_t child[LZH_NODES];
// Indexed by node, or by symbol + LZH_NODES to find the node holding a leaf.
uint16_t parent[LZH_NODES + LZH_SYMBOLS];
uint8_t window[LZH_WINDOW];
// Unread bits are kept left-aligned here, bitCount of them.
uint16_t bitBuffer;
uint8_t bitCount;
// Compressed bytes not yet read; once it reaches zero, Refill feeds zero bytes.
uint32_t packedLeft;
PtrSlot* source;
uint16_t kinds;

// Every symbol starts at weight 1, and pairs are combined in order, so weights rise along the
// array; the 0xFFFF sentinel stops UpdateTree's upward scan, and parent 0 at the root ends its
// climb.
void InitTree() {
    for (unsigned s = 0; s < LZH_SYMBOLS; ++s) {
        weight[s] = 1;
        child[s] = static_cast<uint16_t>(s + LZH_NODES);
        parent[s + LZH_NODES] = static_cast<uint16_t>(s);
    }
    for (unsigned i = 0, j = LZH_SYMBOLS; j < LZH_NODES; i += 2, ++j) {
        weight[j] = static_cast<uint16_t>(weight[i] + weight[i + 1]);
        child[j] = static_cast<uint16_t>(i);
        parent[i] = parent[i + 1] = static_cast<uint16_t>(j);
    }
    weight[LZH_NODES] = 0xFFFF;
    parent[LZH_ROOT] = 0;
}

// Halves the leaf weights rounding up (5 becomes 3), packs the leaves to the front, then pairs
// nodes again, inserting each sum where it keeps the weights sorted.
void RebuildTree() {
    unsigned j = 0;
    for (unsigned i = 0; i < LZH_NODES; ++i) {
        if (child[i] >= LZH_NODES) {
            weight[j] = static_cast<uint16_t>((weight[i] + 1) >> 1);
            child[j] = child[i];
            ++j;
        }
    }
    for (unsigned i = 0, k, jj = LZH_SYMBOLS; jj < LZH_NODES; i += 2, ++jj) {
        unsigned f = weight[i] + weight[i + 1];
        weight[jj] = static_cast<uint16_t>(f);
        // Stops at the last node not heavier than f, so the new node goes after equal weights.
        for (k = jj - 1; f < weight[k]; --k) {
        }
        ++k;
        for (unsigned m = jj; m > k; --m) {
            weight[m] = weight[m - 1];
            child[m] = child[m - 1];
        }
        weight[k] = static_cast<uint16_t>(f);
        child[k] = static_cast<uint16_t>(i);
    }
    for (unsigned i = 0; i < LZH_NODES; ++i) {
        unsigned k = child[i];
        parent[k] = static_cast<uint16_t>(i);
        // Both children of an internal node share its parent.
        if (k < LZH_NODES) parent[k + 1] = static_cast<uint16_t>(i);
    }
}

// Climbs from the leaf, adding one to each node; a node that outgrows its successor swaps places
// with the last node still lighter than it, keeping weights ascending.
void UpdateTree(unsigned symbol) {
    if (weight[LZH_ROOT] == LZH_WEIGHT_LIMIT) RebuildTree();
    unsigned c = parent[symbol + LZH_NODES];
    do {
        unsigned k = ++weight[c];
        unsigned l = c + 1;
        if (k > weight[l]) {
            while (k > weight[++l]) {
            }
            --l;
            weight[c] = weight[l];
            weight[l] = static_cast<uint16_t>(k);
            unsigned i = child[c];
            parent[i] = static_cast<uint16_t>(l);
            if (i < LZH_NODES) parent[i + 1] = static_cast<uint16_t>(l);
            unsigned j = child[l];
            child[l] = static_cast<uint16_t>(i);
            parent[j] = static_cast<uint16_t>(c);
            if (j < LZH_NODES) parent[j + 1] = static_cast<uint16_t>(c);
            child[c] = static_cast<uint16_t>(j);
            c = l;
        }
        c = parent[c];
    } while (c != 0);
}

// Each byte lands just below the bits held: with 3 bits held, b << 5 fills bits 12 to 5. The loop
// leaves at least 9 bits.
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

// Follows child[c + bit] from the root's children until an index reaches the leaf range.
unsigned ReadSymbol() {
    unsigned c = child[LZH_ROOT];
    while (c < LZH_NODES) c = child[c + NextBit()];
    c -= LZH_NODES;
    UpdateTree(c);
    return c;
}

// The first byte picks a table entry giving the high part and how many more bits to append; the
// low six bits of the result finish the offset.
unsigned ReadOffset() {
    unsigned i = NextByte();
    unsigned v = offsetHigh[i];
    for (unsigned n = offsetBits[i] - 2u; n > 0; --n) i = (i << 1) + NextBit();
    return (v << 6) | (i & 63);
}

}  // namespace

// The loop ends only when produced reaches expandedSize, one byte at a time, so the result is
// expandedSize.
uint32_t BaselineExpand(PtrSlot* from, PtrSlot* sink, uint32_t expandedSize, uint32_t packedSize, uint16_t kindsWord) {
    bitBuffer = 0;
    bitCount = 0;
    packedLeft = packedSize;
    source = from;
    kinds = kindsWord;
    if (expandedSize == 0) return 0;
    InitTree();
    // Preloads the window with fill bytes so early copies may point before the first output byte;
    // GreedyPack mirrors this with its lead.
    std::memset(window, LZH_FILL, LZH_START_POS);
    unsigned r = LZH_START_POS;
    uint32_t produced = 0;
    while (produced < expandedSize) {
        unsigned c = ReadSymbol();
        if (c < 256) {
            WritePtr(sink, static_cast<uint8_t>(c), kinds);
            window[r++] = static_cast<uint8_t>(c);
            r &= LZH_WINDOW - 1;
            ++produced;
        } else {
            unsigned i = (r - ReadOffset() - 1) & (LZH_WINDOW - 1);
            // Inverse of GreedyPack's best + 256 - LZH_MIN_COPY: symbol 256 copies LZH_MIN_COPY
            // bytes.
            unsigned j = c - 255 + LZH_MIN_COPY - 1;
            // Copying byte by byte lets a copy overlap the bytes it writes, repeating a short run.
            for (unsigned k = 0; k < j && produced < expandedSize; ++k) {
                uint8_t b = window[(i + k) & (LZH_WINDOW - 1)];
                WritePtr(sink, b, kinds);
                window[r++] = b;
                r &= LZH_WINDOW - 1;
                ++produced;
            }
        }
    }
    return produced;
}

// ---- the plain greedy encoder ----

std::vector<uint8_t> GreedyPack(const uint8_t* data, size_t size) {
    // The window as the decoder starts it: spaces (the last 30 stand for all of them), then the input.
    const size_t lead = LZH_MAX_COPY;
    std::vector<uint8_t> text(lead + size, LZH_FILL);
    std::memcpy(text.data() + lead, data, size);
    // head holds the latest position per hash and prev links each position to the previous one
    // with the same hash, so chains run nearest first.
    std::vector<int32_t> head(1 << 16, -1), prev(text.size(), -1);
    auto hash = [&](size_t e) { return (text[e] << 8 ^ text[e + 1] << 4 ^ text[e + 2]) & 0xFFFF; };
    size_t inserted = 0;
    auto insertUpTo = [&](size_t e) {
        // Stops two short of the end because the hash reads three bytes.
        for (; inserted < e && inserted + 2 < text.size(); ++inserted) {
            unsigned h = hash(inserted);
            prev[inserted] = head[h];
            head[h] = static_cast<int32_t>(inserted);
        }
    };
    // The tree of the plain decoder above, so that both yardsticks stay as they are whatever
    // the shared tree code becomes.
    InitTree();
    std::vector<uint8_t> out;
    uint32_t pending = 0;
    unsigned count = 0;
    // Bits go out most significant first, the order NextBit reads them.
    auto put = [&](uint32_t bits, unsigned n) {
        for (unsigned i = n; i-- > 0;) {
            pending = pending << 1 | ((bits >> i) & 1);
            if (++count == 8) {
                out.push_back(static_cast<uint8_t>(pending));
                count = 0;
            }
        }
    };
    auto putSymbol = [&](unsigned s) {
        uint32_t code = 0;
        unsigned length = 0;
        // Siblings sit at an even index and the one after it, so each node's low index bit is the
        // bit the decoder reads to reach it; bits gathered from the leaf up send the root's bit
        // first.
        for (unsigned c = parent[s + LZH_NODES]; c != LZH_ROOT; c = parent[c]) code |= (c & 1) << length++;
        put(code, length);
        UpdateTree(s);
    };
    size_t e = lead;
    while (e < text.size()) {
        insertUpTo(e + 1);
        size_t limit = std::min<size_t>(LZH_MAX_COPY, text.size() - e);
        size_t best = 0, bestDistance = 0;
        if (limit >= LZH_MIN_COPY) {
            // Inserting e first makes prev[e] the nearest earlier position with e's hash; the
            // chain stops beyond the window's reach.
            for (int32_t q = prev[e]; q >= 0 && e - static_cast<size_t>(q) <= LZH_WINDOW; q = prev[q]) {
                size_t n = 0;
                while (n < limit && text[static_cast<size_t>(q) + n] == text[e + n]) ++n;
                if (n > best) {
                    best = n;
                    bestDistance = e - static_cast<size_t>(q);
                    // Only a longer match replaces the best, so the nearest wins among equals.
                    if (n == limit) break;
                }
            }
        }
        if (best >= LZH_MIN_COPY) {
            putSymbol(static_cast<unsigned>(best + 256 - LZH_MIN_COPY));
            unsigned offset = static_cast<unsigned>(bestDistance - 1);
            // Offset high bits through the code table, the low six raw, as ReadOffset reads them.
            put(LzhOffsetCode(offset >> 6), LzhOffsetCodeBits(offset >> 6));
            put(offset & 63, 6);
            e += best;
        } else {
            putSymbol(text[e]);
            ++e;
        }
    }
    // Pads the last byte with zeros, which the decoder also feeds once input runs out.
    if (count > 0) put(0, 8 - count);
    return out;
}

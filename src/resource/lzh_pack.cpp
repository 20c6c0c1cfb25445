// The packer. The input is seen as it will stand in the decoder's window: the last 30 of the
// 4066 initial spaces come first (every earlier space offers the same bytes, only farther
// away), and the 30 window positions that a decode starts without are left out entirely, so
// that no copy can ever refer to them.
//
// The parse is cost-based: a shortest path over the positions of the input, in which a
// literal costs the length of its symbol's code and a copy the length of its length symbol's
// code plus the bits of its offset, all under the code tree as it stands. The tree adapts
// with every symbol coded, so the input is parsed a block at a time: the prices are taken
// from the tree, the cheapest path is found a little beyond the block, the items up to the
// block's end are coded (which moves the tree on), and the next block starts from there with
// fresh prices. Each item is coded once, as soon as it is chosen.
#include "resource/lzh_pack.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>

#include "resource/container.h"
#include "resource/lzh_byte_order.h"
#include "resource/lzh_tree.h"

namespace {

constexpr uint32_t LEAD = LZH_MAX_COPY;  // initial spaces placed before the input
// Candidates looked at per position, nearest first. Text finds its best matches early in a
// chain; input that does not repeat much (machine code, tables) has long chains of candidates
// that share four bytes and little more, and the limit bounds the time spent on them.
constexpr unsigned CHAIN_LIMIT = 48;
// Steps along each 3-byte chain per position. The nearest position with the same 3 bytes is
// looked for along two chains of different hashes at once, and it is the same on both: where
// one hash puts many prefixes together (by chance, or input made to that end), the other
// spreads them, so the search ends after a few steps of that one.
constexpr unsigned CHAIN_STEPS_3 = 48;
// A second multiplier for the other 3-byte chain: odd, with its bits mixed as the first's.
constexpr uint32_t SECOND_HASH = 2246822519u;
// Positions parsed with one set of prices. The tree moves little within a block of this
// size; shorter blocks pack no smaller and cost more pricing.
constexpr uint32_t BLOCK = 1024;

struct Match {
    uint32_t length;    // bytes in common, LZH_MIN_COPY or more
    uint32_t distance;  // 1 to LZH_WINDOW
};

// Matches over hash chains of 4-byte prefixes, and for the shortest copies the nearest
// position that starts with the same 3 bytes. A 3-byte copy saves little over its literals,
// and chains of 3-byte prefixes are long in text: most of their candidates end there.
//
// A chain's links are distances back (16 bits: a window is 4,096 bytes), FAR where no earlier
// position of the hash lies within a window, so the tables take 6 bytes a position.
struct MatchFinder {
    std::unique_ptr<uint8_t[]> text;     // LEAD spaces, the input, then 8 bytes of padding
    uint32_t end;                        // LEAD + input size: the first position past the input
    std::unique_ptr<uint16_t[]> prev3;   // links of the chains of 3-byte prefixes
    std::unique_ptr<uint16_t[]> prev3b;  // the same under the second hash
    std::unique_ptr<uint16_t[]> prev4;   // links of the chains of 4-byte prefixes

    // A head that no position has taken yet: far below every position, and every byte of it
    // NONE_BYTE, so that a table of it is set with memset.
    static constexpr uint8_t NONE_BYTE = 0x80;
    static constexpr uint32_t NONE = 0x80808080u;
    static_assert(NONE == NONE_BYTE * 0x01010101u, "a head of NONE_BYTE in each byte is NONE");
    // A link past every window: a walk that takes it has left the window, as it has after
    // any farther step, so one test ends it.
    static constexpr uint16_t FAR = 0xFFFF;
    static_assert(FAR > LZH_WINDOW);

    MatchFinder(const uint8_t* data, size_t size)
        : text(std::make_unique_for_overwrite<uint8_t[]>(LEAD + size + 8)),
          end(static_cast<uint32_t>(LEAD + size)),
          prev3(std::make_unique_for_overwrite<uint16_t[]>(end)),
          prev3b(std::make_unique_for_overwrite<uint16_t[]>(end)),
          prev4(std::make_unique_for_overwrite<uint16_t[]>(end)) {
        std::memset(text.get(), LZH_FILL, LEAD);
        if (size > 0) std::memcpy(text.get() + LEAD, data, size);
        std::memset(text.get() + end, 0, 8);
        // A quarter to half a head a position, LZH_HASH_BITS_MAX bits at most: a larger table
        // packs no smaller and only costs its pages, and the prefixes that share a hash are
        // told apart in Find.
        const unsigned bits = std::clamp(static_cast<unsigned>(std::bit_width(end)) - 2, 6u, LZH_HASH_BITS_MAX);
        const size_t heads = size_t{1} << bits;
        auto head = std::make_unique_for_overwrite<uint32_t[]>(3 * heads);
        std::memset(head.get(), NONE_BYTE, 3 * heads * sizeof(uint32_t));
        uint32_t* head3 = head.get();
        uint32_t* head3b = head3 + heads;
        uint32_t* head4 = head3b + heads;
        auto link = [](uint32_t e, uint32_t& last) {
            uint32_t distance = e - last;
            last = e;
            return distance <= LZH_WINDOW ? static_cast<uint16_t>(distance) : FAR;
        };
        for (uint32_t e = 0; e + 2 < end; ++e) {
            // Past the input's last bytes come the zeros of the padding: a prefix that runs
            // into them only costs a false candidate, which Common sees through.
            uint32_t key = uint32_t(text[e]) << 24 | uint32_t(text[e + 1]) << 16 | uint32_t(text[e + 2]) << 8;
            prev3[e] = link(e, head3[LzhPrefixHash(key, bits)]);
            prev3b[e] = link(e, head3b[(key * SECOND_HASH) >> (32 - bits)]);
            prev4[e] = link(e, head4[LzhPrefixHash(key | text[e + 3], bits)]);
        }
        // The last two positions start no 3-byte prefix: their links end the chains.
        for (uint32_t e = end > 2 ? end - 2 : 0; e < end; ++e) prev3[e] = prev3b[e] = prev4[e] = FAR;
    }

    // The 4 bytes at position e as one number, the first on top.
    uint32_t First4(uint32_t e) const { return static_cast<uint32_t>(LzhLoadBigEndian64(&text[e]) >> 32); }

    // Bytes that positions a and b have in common, at most limit (30 or fewer).
    uint32_t Common(uint32_t a, uint32_t b, uint32_t limit) const {
        uint32_t n = 0;
        while (n < limit) {
            // Loaded first byte on top, the first difference is the top set bit of the xor.
            uint64_t diff = LzhLoadBigEndian64(&text[a + n]) ^ LzhLoadBigEndian64(&text[b + n]);
            if (diff != 0) return std::min(limit, n + (static_cast<uint32_t>(std::countl_zero(diff)) >> 3));
            n += 8;
        }
        return limit;
    }

    // Whether the bytes at e repeat those distance back for twice the longest copy.
    bool RunsOn(uint32_t e, uint32_t distance) const {
        return end - e >= 2 * LZH_MAX_COPY && Common(e - distance, e, 2 * LZH_MAX_COPY) == 2 * LZH_MAX_COPY;
    }

    // The nearest earlier position within a window that starts with the same 3 bytes as e,
    // or -1 when there is none (or none within the steps).
    int32_t Nearest3(uint32_t e) const {
        const int32_t nearest = static_cast<int32_t>(e - LZH_WINDOW);  // the farthest a copy reaches
        const uint32_t first3 = First4(e) >> 8;
        auto a = static_cast<int32_t>(e), b = a;
        for (unsigned steps = CHAIN_STEPS_3; steps > 0; --steps) {
            if (a >= nearest) {
                a -= prev3[static_cast<uint32_t>(a)];
                if (a >= nearest && First4(static_cast<uint32_t>(a)) >> 8 == first3) return a;
            }
            if (b >= nearest) {
                b -= prev3b[static_cast<uint32_t>(b)];
                if (b >= nearest && First4(static_cast<uint32_t>(b)) >> 8 == first3) return b;
            } else if (a < nearest) {
                break;
            }
        }
        return -1;
    }

    // The matches for position e of up to limit bytes: for each length that some earlier
    // position offers, the nearest such position, as a list of strictly longer matches at
    // growing distances. Returns how many were written to out.
    unsigned Find(uint32_t e, uint32_t limit, Match* out) const {
        const int32_t nearest = static_cast<int32_t>(e - LZH_WINDOW);
        unsigned count = 0;
        uint32_t best = LZH_MIN_COPY - 1;
        if (int32_t p = Nearest3(e); p >= 0) {
            best = Common(static_cast<uint32_t>(p), e, limit);
            out[count++] = Match{best, e - static_cast<uint32_t>(p)};
            if (best == limit) return count;
        }
        // Every position with the same first 4 bytes has the same first 3, so the chain
        // starts no nearer than that. Other prefixes that share the hash count towards the
        // limit too: it bounds the steps.
        uint32_t tail = best >= 3 ? best - 3 : 0;
        // e's 4 bytes there, loaded again only when the best length moves.
        uint32_t want;
        std::memcpy(&want, &text[e + tail], 4);
        auto p = static_cast<int32_t>(e);
        for (unsigned candidates = CHAIN_LIMIT; candidates > 0; --candidates) {
            p -= prev4[static_cast<uint32_t>(p)];
            if (p < nearest) break;
            auto q = static_cast<uint32_t>(p);
            // A longer match has the 4 bytes up to the best length's end in common; on input
            // of few letters, one byte alone passes too often.
            uint32_t have;
            std::memcpy(&have, &text[q + tail], 4);
            if (have == want) {
                uint32_t n = Common(q, e, limit);
                if (n > best) {
                    best = n;
                    tail = best - 3;
                    std::memcpy(&want, &text[e + tail], 4);
                    out[count++] = Match{n, e - q};
                    if (n == limit) break;
                }
            }
        }
        return count;
    }
};

// Bits in, most significant first, out as bytes.
struct BitWriter {
    std::vector<uint8_t> bytes;
    uint64_t pending = 0;  // the low count bits wait to be written
    unsigned count = 0;    // below 32 between calls

    // Appends the low n bits of value (n <= 32; the bits above them must be 0).
    void Put(uint32_t value, unsigned n) {
        pending = pending << n | value;
        count += n;
        if (count >= 32) {
            count -= 32;
            auto word = static_cast<uint32_t>(pending >> count);
            uint8_t four[4] = {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16),
                               static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word)};
            bytes.insert(bytes.end(), four, four + 4);
        }
    }
    void Finish() {
        for (; count >= 8; count -= 8) bytes.push_back(static_cast<uint8_t>(pending >> (count - 8)));
        if (count > 0) bytes.push_back(static_cast<uint8_t>(pending << (8 - count)));
        count = 0;
    }
};

// The code tree as the decoder will keep it.
struct Coder {
    LzhTree tree;

    Coder() { LzhInitTree(tree); }

    void PutSymbol(BitWriter& out, unsigned symbol) {
        // The code is the path from the root to the symbol's leaf: walk it upwards from the
        // leaf, where an odd slot is a 1-child, taking each bit in at the top of a word so that
        // the code ends up in its top bits, root first.
        uint32_t bits = 0;
        unsigned depth = 0;
        for (size_t c = tree.parent[LZH_NODES + symbol]; c != LZH_ROOT; c = tree.parent[c], ++depth)
            bits = bits >> 1 | static_cast<uint32_t>(c << 31);
        out.Put(bits >> (32 - depth), depth);
        LzhUpdateTree(tree, symbol);
    }

    void PutItem(BitWriter& out, LzhItem item) {
        static_assert(LZH_SYMBOLS == 256 + LZH_MAX_COPY - LZH_MIN_COPY + 1);
        if (item.length == 0) {
            PutSymbol(out, item.value & 0xFF);
            return;
        }
        PutSymbol(out, item.length + (256 - LZH_MIN_COPY));
        unsigned high = (item.value >> 6) & 63;
        out.Put(uint32_t{offsetCodes[high]} << 6 | (item.value & 63u), offsetCodeBits[high] + 6u);
    }

    // The length in bits of each symbol's code: the depth of its leaf.
    void Prices(uint32_t price[LZH_SYMBOLS]) const {
        // A parent's slot is above its children's (it outweighs them), so one pass down from
        // the root reaches every slot after its parent.
        uint8_t depth[LZH_NODES];
        depth[LZH_ROOT] = 0;
        for (size_t i = LZH_ROOT + 1; i-- > 0;) {
            size_t c = tree.child[i];
            if (c < LZH_NODES) depth[c] = depth[c + 1] = static_cast<uint8_t>(depth[i] + 1);
        }
        for (unsigned symbol = 0; symbol < LZH_SYMBOLS; ++symbol) price[symbol] = depth[tree.parent[LZH_NODES + symbol]];
    }
};

// Bits of a copy's offset (distance back minus 1): the code of its upper 6 bits, then 6 more.
uint32_t OffsetPrice(uint32_t distance) { return offsetCodeBits[(distance - 1) >> 6] + 6u; }

// How the cheapest path found so far reaches a position: its cost in bits and its last item.
struct Arrival {
    uint32_t cost;
    LzhItem item;
};

// Parses and codes data; the items chosen go to items when it is not null.
std::vector<uint8_t> Pack(const uint8_t* data, size_t size, std::vector<LzhItem>* items) {
    MatchFinder finder(data, size);
    Coder coder;
    BitWriter out;
    out.bytes.reserve(size / 2 + 16);

    uint32_t price[LZH_SYMBOLS];
    std::vector<Arrival> arrivals(std::min<size_t>(BLOCK, size) + LZH_MAX_COPY + 1);  // a block and its overhang
    std::vector<LzhItem> path;
    Match matches[LZH_MAX_COPY];
    const uint32_t* copyPrice = price + (256 - LZH_MIN_COPY);  // by length

    uint32_t pos = LEAD;
    while (pos < finder.end) {
        coder.Prices(price);
        uint32_t parseEnd = std::min(pos + BLOCK + LZH_MAX_COPY, finder.end);
        uint32_t n = parseEnd - pos;
        arrivals[0].cost = 0;
        for (uint32_t k = 1; k <= n; ++k) arrivals[k].cost = UINT32_MAX;
        for (uint32_t k = 0; k < n; ++k) {
            uint32_t e = pos + k;
            uint32_t here = arrivals[k].cost;
            uint8_t byte = finder.text[e];
            uint32_t literal = here + price[byte];
            if (literal < arrivals[k + 1].cost) arrivals[k + 1] = Arrival{literal, LzhItem{0, byte}};
            uint32_t limit = std::min(LZH_MAX_COPY, n - k);
            if (limit < LZH_MIN_COPY) continue;
            unsigned found = finder.Find(e, limit, matches);
            if (found > 0 && matches[found - 1].length == LZH_MAX_COPY &&
                finder.RunsOn(e, matches[found - 1].distance)) {
                // The longest copy there is, where the repeat goes on for another copy as
                // long: taken as it is, and the positions it covers not searched, so that
                // runs and short periods cost a search every 30 bytes, not every byte. Where
                // the repeat ends sooner, the parse may do better starting a copy later.
                const Match& longest = matches[found - 1];
                uint32_t cost = here + OffsetPrice(longest.distance) + copyPrice[LZH_MAX_COPY];
                if (cost <= arrivals[k + LZH_MAX_COPY].cost)
                    arrivals[k + LZH_MAX_COPY] =
                        Arrival{cost, LzhItem{LZH_MAX_COPY, static_cast<uint16_t>(longest.distance - 1)}};
                k += LZH_MAX_COPY - 1;
                continue;
            }
            uint32_t length = LZH_MIN_COPY;
            for (unsigned m = 0; m < found; ++m) {
                uint32_t base = here + OffsetPrice(matches[m].distance);
                auto offset = static_cast<uint16_t>(matches[m].distance - 1);
                for (; length <= matches[m].length; ++length) {
                    uint32_t cost = base + copyPrice[length];
                    if (cost <= arrivals[k + length].cost)
                        arrivals[k + length] = Arrival{cost, LzhItem{static_cast<uint16_t>(length), offset}};
                }
            }
        }
        path.clear();
        for (uint32_t k = n; k > 0;) {
            LzhItem item = arrivals[k].item;
            path.push_back(item);
            k -= item.length == 0 ? 1 : item.length;
        }
        // Code the items up to the block's end (all of them at the end of the input).
        uint32_t blockEnd = parseEnd == finder.end ? parseEnd : pos + BLOCK;
        while (pos < blockEnd) {
            LzhItem item = path.back();
            path.pop_back();
            coder.PutItem(out, item);
            if (items != nullptr) items->push_back(item);
            pos += item.length == 0 ? 1 : item.length;
        }
    }
    out.Finish();
    return std::move(out.bytes);
}

}  // namespace

std::vector<LzhItem> LzhParseInput(const uint8_t* data, size_t size) {
    std::vector<LzhItem> items;
    Pack(data, size, &items);
    return items;
}

std::vector<uint8_t> LzhEncodeItems(const std::vector<LzhItem>& items) {
    Coder coder;
    BitWriter out;
    out.bytes.reserve(items.size() + 16);
    for (const LzhItem& item : items) coder.PutItem(out, item);
    out.Finish();
    return std::move(out.bytes);
}

std::vector<uint8_t> LzhPack(const uint8_t* data, size_t size) { return Pack(data, size, nullptr); }

std::vector<uint8_t> LzhPackContainer(const uint8_t* data, size_t size) {
    std::vector<uint8_t> stream = LzhPack(data, size);
    std::vector<uint8_t> container =
        Cmp1Header(ResourceHeader{METHOD_LZH, static_cast<uint32_t>(size), static_cast<uint32_t>(stream.size())});
    container.insert(container.end(), stream.begin(), stream.end());
    return container;
}

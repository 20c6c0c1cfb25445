// The packer. The input is seen as it will stand in the decoder's window: the last 30 of the
// 4066 initial spaces come first (every earlier space offers the same bytes, only farther
// away), and the 30 window positions that a decode starts without are left out entirely, so
// that no copy can ever refer to them.
#include "resource/lzh_pack.h"

#include <algorithm>
#include <cstring>

#include "resource/lzh_tree.h"

namespace {

constexpr uint32_t LEAD = LZH_MAX_COPY;  // initial spaces placed before the input
constexpr uint32_t HASH_BITS = 15;
constexpr uint8_t NOT_SEARCHED = 0xFF;

// Longest-match search over hash chains of 3-byte prefixes, with each position's result kept
// so that several parses of one input share the work.
struct MatchFinder {
    std::vector<uint8_t> text;      // LEAD spaces, the input, then 8 bytes of padding
    uint32_t end;                   // LEAD + input size: the first position past the input
    std::vector<uint16_t> back;     // distance to the previous position with the same prefix
                                    // hash; 0 when there is none within the window
    std::vector<uint8_t> length;    // best match length per position, NOT_SEARCHED until asked
    std::vector<uint16_t> distance; // its distance back (1-4096)

    MatchFinder(const uint8_t* data, size_t size)
        : text(LEAD + size + 8), end(static_cast<uint32_t>(LEAD + size)), back(end),
          length(end, NOT_SEARCHED), distance(end) {
        std::memset(text.data(), LZH_FILL, LEAD);
        if (size > 0) std::memcpy(text.data() + LEAD, data, size);
        std::vector<uint32_t> head(size_t{1} << HASH_BITS, ~0u);
        for (uint32_t e = 0; e + 2 < end; ++e) {
            uint32_t h = Hash(e);
            uint32_t q = head[h];
            back[e] = static_cast<uint16_t>(q != ~0u && e - q <= LZH_WINDOW ? e - q : 0);
            head[h] = e;
        }
    }

    uint32_t Hash(uint32_t e) const {
        uint32_t key = uint32_t(text[e]) << 16 | uint32_t(text[e + 1]) << 8 | text[e + 2];
        return (key * 2654435761u) >> (32 - HASH_BITS);
    }

    // Bytes that positions a and b have in common, at most limit.
    uint32_t Common(uint32_t a, uint32_t b, uint32_t limit) const {
        uint32_t n = 0;
        while (n < limit) {
            uint64_t x, y;
            std::memcpy(&x, &text[a + n], 8);
            std::memcpy(&y, &text[b + n], 8);
            uint64_t diff = x ^ y;
            if (diff != 0) return std::min(limit, n + (static_cast<uint32_t>(__builtin_ctzll(diff)) >> 3));
            n += 8;
        }
        return limit;
    }

    // The longest match for position e (at least LZH_MIN_COPY bytes, else length 0), the
    // nearest one among equals.
    void Search(uint32_t e) {
        uint32_t limit = std::min<uint32_t>(LZH_MAX_COPY, end - e);
        uint32_t best = LZH_MIN_COPY - 1, bestDistance = 0;
        if (limit >= LZH_MIN_COPY) {
            uint32_t d = back[e];
            while (d != 0 && d <= LZH_WINDOW) {
                uint32_t p = e - d;
                if (text[p + best] == text[e + best]) {
                    uint32_t n = Common(p, e, limit);
                    if (n > best) {
                        best = n;
                        bestDistance = d;
                        if (n == limit) break;
                    }
                }
                if (back[p] == 0) break;
                d += back[p];
            }
        }
        length[e] = static_cast<uint8_t>(bestDistance != 0 ? best : 0);
        distance[e] = static_cast<uint16_t>(bestDistance);
    }

    uint32_t LengthAt(uint32_t e) {
        if (length[e] == NOT_SEARCHED) Search(e);
        return length[e];
    }
};

std::vector<LzhItem> Parse(MatchFinder& finder, LzhParse parse) {
    std::vector<LzhItem> items;
    items.reserve((finder.end - LEAD) / 2 + 1);
    uint32_t e = LEAD;
    while (e < finder.end) {
        uint32_t n = finder.LengthAt(e);
        if (n != 0 && parse == LZH_PARSE_LAZY && n < LZH_MAX_COPY && e + 1 < finder.end &&
            finder.LengthAt(e + 1) > n)
            n = 0;  // the next position does better: this byte goes as a literal
        if (n == 0) {
            items.push_back(LzhItem{0, finder.text[e]});
            ++e;
        } else {
            items.push_back(LzhItem{static_cast<uint16_t>(n), static_cast<uint16_t>(finder.distance[e] - 1)});
            e += n;
        }
    }
    return items;
}

// Bits in, most significant first, out as bytes.
struct BitWriter {
    std::vector<uint8_t> bytes;
    uint64_t pending = 0;  // the low count bits wait to be written
    unsigned count = 0;    // below 8 between calls

    // Appends the low n bits of value (n <= 32).
    void Put(uint32_t value, unsigned n) {
        pending = pending << n | (value & ((uint64_t{1} << n) - 1));
        count += n;
        while (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<uint8_t>(pending >> count));
        }
    }
    void Finish() {
        if (count > 0) Put(0, 8 - count);
    }
};

void PutSymbol(BitWriter& out, LzhTree& tree, unsigned symbol) {
    // The code is the path from the root to the symbol's leaf. Walk it upwards from the leaf,
    // where an odd slot is a 1-child, gathering the bits in words of 32, then write it root
    // first. (A tree whose root weighs below 0x8000 is never even 32 deep.)
    uint32_t words[(LZH_NODES + 31) / 32];
    unsigned depth = 0;
    uint32_t word = 0;
    for (unsigned c = tree.parent[LZH_NODES + symbol]; c != LZH_ROOT; c = tree.parent[c]) {
        word |= (c & 1u) << (depth & 31);
        if ((++depth & 31) == 0) {
            words[depth / 32 - 1] = word;
            word = 0;
        }
    }
    if (depth & 31) out.Put(word, depth & 31);
    for (unsigned w = depth / 32; w > 0; --w) out.Put(words[w - 1], 32);
    LzhUpdateTree(tree, symbol);
}

}  // namespace

std::vector<LzhItem> LzhParseInput(const uint8_t* data, size_t size, LzhParse parse) {
    MatchFinder finder(data, size);
    return Parse(finder, parse);
}

std::vector<uint8_t> LzhEncodeItems(const std::vector<LzhItem>& items) {
    static_assert(LZH_SYMBOLS == 256 + LZH_MAX_COPY - LZH_MIN_COPY + 1);
    LzhTree tree;
    LzhInitTree(tree);
    BitWriter out;
    out.bytes.reserve(items.size() + 16);
    for (const LzhItem& item : items) {
        if (item.length == 0) {
            PutSymbol(out, tree, item.value & 0xFF);
            continue;
        }
        PutSymbol(out, tree, item.length + (256 - LZH_MIN_COPY));
        unsigned high = (item.value >> 6) & 63;
        out.Put(offsetCodes[high], offsetCodeBits[high]);
        out.Put(item.value & 63, 6);
    }
    out.Finish();
    return std::move(out.bytes);
}

std::vector<uint8_t> LzhPack(const uint8_t* data, size_t size) {
    MatchFinder finder(data, size);
    std::vector<LzhItem> lazyItems = Parse(finder, LZH_PARSE_LAZY);
    std::vector<LzhItem> greedyItems = Parse(finder, LZH_PARSE_GREEDY);
    std::vector<uint8_t> lazy = LzhEncodeItems(lazyItems);
    bool same = lazyItems.size() == greedyItems.size() &&
                std::equal(lazyItems.begin(), lazyItems.end(), greedyItems.begin(), [](LzhItem a, LzhItem b) {
                    return a.length == b.length && a.value == b.value;
                });
    if (same) return lazy;
    std::vector<uint8_t> greedy = LzhEncodeItems(greedyItems);
    return greedy.size() < lazy.size() ? greedy : lazy;
}

std::vector<uint8_t> LzhPackContainer(const uint8_t* data, size_t size) {
    std::vector<uint8_t> stream = LzhPack(data, size);
    std::vector<uint8_t> container{'C', 'M', 'P', '1'};
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) container.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(2, 2);  // METHOD_LZH
    put(static_cast<uint32_t>(size), 4);
    put(static_cast<uint32_t>(stream.size()), 4);
    container.insert(container.end(), stream.begin(), stream.end());
    return container;
}

// The adaptive code tree and the offset tables, shared by the decoder and the packer so that
// both keep the same tree symbol after symbol.
#pragma once

#include <array>
#include <cstdint>

#include "resource/lzh.h"

/// The code tree in three parallel tables indexed by slot. Weights never decrease from slot 0
/// to the root; an internal node's children sit in slots 2m (0-child) and 2m + 1 (1-child).
struct LzhTree {
    uint16_t weight[LZH_NODES + 1];              ///< node weights; [567] is a 0xFFFF sentinel
    uint16_t child[LZH_NODES];                   ///< 0-child slot, or LZH_NODES + symbol for a leaf
    uint16_t parent[LZH_NODES + LZH_SYMBOLS];    ///< parent slot; [567 + s] is the leaf of s; root's is 0
};

/// Every symbol with weight 1, leaves in symbol order, pairs joined upwards.
void LzhInitTree(LzhTree& tree);

/// Halves the leaf weights (rounding up) and builds the tree again from them; a joined node
/// goes above every node of equal weight.
void LzhRebuildTree(LzhTree& tree);

/// The move of the update: the node in slot c, whose weight has just become k while the
/// next slot's is still below k, trades places with the highest slot whose weight is below k.
/// Returns that slot, where the node now is.
inline unsigned LzhMoveUp(LzhTree& tree, unsigned c, unsigned k) {
    // Slots above c are sorted by weight, and the sentinel at 567 is above every k, so the
    // highest slot below k is found by galloping up from c + 1 and halving back: the same
    // slot as a step-by-step search, without walking the long runs of equal weights (the 284
    // leaves of weight 1 at the start, for one).
    unsigned lo = c + 1;  // weight below k
    unsigned hi;          // weight k or more
    for (unsigned step = 1;; step <<= 1) {
        if (lo + step >= LZH_NODES || tree.weight[lo + step] >= k) {
            hi = lo + step < LZH_NODES ? lo + step : LZH_NODES;
            break;
        }
        lo += step;
    }
    while (hi - lo > 1) {
        unsigned mid = (lo + hi) / 2;
        if (tree.weight[mid] < k)
            lo = mid;
        else
            hi = mid;
    }
    unsigned l = lo;
    tree.weight[c] = tree.weight[l];
    tree.weight[l] = static_cast<uint16_t>(k);
    unsigned i = tree.child[c];
    tree.parent[i] = static_cast<uint16_t>(l);
    if (i < LZH_NODES) tree.parent[i + 1] = static_cast<uint16_t>(l);
    unsigned j = tree.child[l];
    tree.child[l] = static_cast<uint16_t>(i);
    tree.parent[j] = static_cast<uint16_t>(c);
    if (j < LZH_NODES) tree.parent[j + 1] = static_cast<uint16_t>(c);
    tree.child[c] = static_cast<uint16_t>(j);
    return l;
}

/// Counts one more occurrence of symbol (0-283): rebuilds first when the root has reached
/// LZH_WEIGHT_LIMIT, then adds one to each node from the symbol's leaf to the root, moving a
/// node up past the slots whose weight has fallen below its own, to the highest of them.
inline void LzhUpdateTree(LzhTree& tree, unsigned symbol) {
    if (tree.weight[LZH_ROOT] == LZH_WEIGHT_LIMIT) LzhRebuildTree(tree);
    unsigned c = tree.parent[LZH_NODES + symbol];
    do {
        unsigned k = ++tree.weight[c];
        if (tree.weight[c + 1] < k) c = LzhMoveUp(tree, c, k);
        c = tree.parent[c];
    } while (c != 0);
}

/// Bits in the code of upper offset value v (0-63): 3 for 0, 4 for 1-3, 5 for 4-11, 6 for
/// 12-23, 7 for 24-47, 8 for 48-63.
constexpr unsigned LzhOffsetCodeBits(unsigned v) {
    return v < 1 ? 3 : v < 4 ? 4 : v < 12 ? 5 : v < 24 ? 6 : v < 48 ? 7 : 8;
}

/// The canonical code of upper offset value v, in its LzhOffsetCodeBits(v) low bits: codes
/// are handed out in increasing order of v, shorter codes first.
constexpr unsigned LzhOffsetCode(unsigned v) {
    unsigned code = 0;
    for (unsigned u = 0; u < v; ++u) {
        code += 1;
        code <<= LzhOffsetCodeBits(u + 1) - LzhOffsetCodeBits(u);
    }
    return code;
}

namespace lzh_detail {
constexpr std::array<uint8_t, 64> MakeOffsetCodes(bool wantBits) {
    std::array<uint8_t, 64> codes{};
    for (unsigned v = 0; v < 64; ++v)
        codes[v] = static_cast<uint8_t>(wantBits ? LzhOffsetCodeBits(v) : LzhOffsetCode(v));
    return codes;
}

constexpr std::array<uint8_t, 256> MakeOffsetTable(bool wantBits) {
    std::array<uint8_t, 256> table{};
    for (unsigned v = 0; v < 64; ++v) {
        unsigned bits = LzhOffsetCodeBits(v);
        unsigned first = LzhOffsetCode(v) << (8 - bits);
        for (unsigned i = first; i < first + (1u << (8 - bits)); ++i)
            table[i] = static_cast<uint8_t>(wantBits ? bits : v);
    }
    return table;
}
}  // namespace lzh_detail

/// LzhOffsetCode and LzhOffsetCodeBits of each upper offset value (0-63), for the packer.
inline constexpr std::array<uint8_t, 64> offsetCodes = lzh_detail::MakeOffsetCodes(false);
inline constexpr std::array<uint8_t, 64> offsetCodeBits = lzh_detail::MakeOffsetCodes(true);
/// Upper offset value (0-63) of the code that the top bits of index i begin with.
inline constexpr std::array<uint8_t, 256> offsetHigh = lzh_detail::MakeOffsetTable(false);
/// Length in bits of the code that the top bits of index i begin with.
inline constexpr std::array<uint8_t, 256> offsetBits = lzh_detail::MakeOffsetTable(true);

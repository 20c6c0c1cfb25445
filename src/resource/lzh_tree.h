// The adaptive code tree and the offset tables, shared by the decoder and the packer so that
// both keep the same tree symbol after symbol.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "resource/lzh.h"

/// The slot above the root: the root's parent, and its own. An update walks on through it
/// (see LzhCountPath); its weight counts those steps and means nothing.
constexpr size_t LZH_ABOVE_ROOT = LZH_NODES + LZH_SYMBOLS;

/// The code tree in three parallel tables indexed by slot. Weights never decrease from slot 0 to the root; an internal node's children sit in slots
/// 2m (0-child) and 2m + 1 (1-child).
struct LzhTree {
    uint16_t weight[LZH_ABOVE_ROOT + 2];         ///< node weights; [567] is a 0xFFFF sentinel;
                                                 ///< [LZH_ABOVE_ROOT] and the one after see
                                                 ///< LZH_ABOVE_ROOT
    uint16_t child[LZH_NODES];                   ///< 0-child slot, or LZH_NODES + symbol for a leaf
    uint16_t parent[LZH_ABOVE_ROOT + 1];         ///< parent slot; [567 + s] is the slot of the leaf
                                                 ///< of s; the root's is LZH_ABOVE_ROOT
    uint16_t lastOfWeight[256];                  ///< a guess at the highest slot of each weight
                                                 ///< (by its low 8 bits), for LzhLastOfWeight
};

/// Every symbol with weight 1, leaves in symbol order, pairs joined upwards.
void LzhInitTree(LzhTree& tree);

/// Halves the leaf weights (rounding up) and builds the tree again from them; a joined node
/// goes above every node of equal weight.
void LzhRebuildTree(LzhTree& tree);

/// The longest code the tree can give. The tree keeps its nodes in order of weight with each
/// pair of siblings side by side, so it is a Huffman tree of its weights; with every weight at
/// least 1 and the root at most 0x8000, no leaf lies deeper than 21 (a leaf at depth d needs
/// a root weight of at least Fibonacci(d + 2), and Fibonacci(24) > 0x8000).
constexpr unsigned LZH_LONGEST_CODE = 21;

/// The slot that the node in slot c moves to when its weight w is counted while the next slot
/// weighs w too: the highest slot whose weight is still w. Slots above c are sorted by weight
/// and the sentinel at 567 outweighs every node, so the search always ends.
size_t LzhLastOfWeightFar(LzhTree& tree, size_t c, unsigned w);
__attribute__((always_inline)) inline size_t LzhLastOfWeight(LzhTree& tree, size_t c, unsigned w) {
    // Most often the run of equal weights ends with the next slot.
    return tree.weight[c + 2] > w ? c + 1 : LzhLastOfWeightFar(tree, c, w);
}

/// The move of the update: the node in slot c, of weight w, is counted and trades places with
/// the node in slot l, the last of the slots above it that weigh w.
__attribute__((always_inline)) inline void LzhTrade(LzhTree& tree, size_t c, size_t l, unsigned w) {
    // Every slot from c + 1 to l weighs w: the node from l comes down to c with its weight
    // unchanged, and slot l takes the counted node.
    tree.weight[l] = static_cast<uint16_t>(w + 1);
    size_t i = tree.child[c];
    size_t j = tree.child[l];
    tree.child[l] = static_cast<uint16_t>(i);
    tree.child[c] = static_cast<uint16_t>(j);
    // The children's parent links, both of a pair of children; a leaf's one link is written
    // twice instead, which saves a branch that no predictor gets right.
    tree.parent[i] = static_cast<uint16_t>(l);
    tree.parent[i + (i < LZH_NODES)] = static_cast<uint16_t>(l);
    tree.parent[j] = static_cast<uint16_t>(c);
    tree.parent[j + (j < LZH_NODES)] = static_cast<uint16_t>(c);
}

/// Steps of the update's walk taken whatever the code's length: leaf to root for a code of 5
/// bits or fewer, as most of text's are. (7 steps cost more instructions than they save time.)
constexpr unsigned LZH_COUNTED_STEPS = 6;

/// The move of the update for the node in slot c, whose weight equals the next slot's: finds
/// where it goes and trades. Returns the slot where the node now is, counted. (Out of line:
/// the levels that do not move, the most, then keep nothing for it in registers.)
size_t LzhMoveUp(LzhTree& tree, size_t c);

/// The update from the node in slot up: adds one to each node from slot to the root, moving a
/// node whose weight equals the next slot's up past every slot of its weight, to the highest
/// of them, before it is counted. moveUp(c) makes such a move (LzhMoveUp, or one that also
/// keeps a table of the caller's) and returns the node's new slot.
///
/// Where the walk ends is the one thing no predictor can know (it is the symbol's code length),
/// so the first LZH_COUNTED_STEPS steps are taken without asking: past the root they count the
/// slot above it, which is its own parent, and do no harm. Most codes are shorter than that;
/// the walk goes on for the longer ones. Each step tests only whether its node has to move
/// (and the slot above the root, whose count may meet the slot after it, stays where it is).
template <class MoveUp>
__attribute__((always_inline)) inline void LzhCountPath(LzhTree& tree, size_t slot, MoveUp&& moveUp) {
    auto step = [&] {
        unsigned w = tree.weight[slot];
        if (__builtin_expect(w == tree.weight[slot + 1], 0)) {
            if (slot == LZH_ABOVE_ROOT) {
                tree.weight[slot] = static_cast<uint16_t>(w + 1);
                return;
            }
            slot = tree.parent[moveUp(slot)];
            return;
        }
        tree.weight[slot] = static_cast<uint16_t>(w + 1);
        slot = tree.parent[slot];
    };
#pragma GCC unroll 8
    for (unsigned i = 0; i < LZH_COUNTED_STEPS; ++i) step();
    while (slot != LZH_ABOVE_ROOT) step();
}

/// Counts one more occurrence of symbol (0-283): rebuilds first when the root has reached
/// LZH_WEIGHT_LIMIT, then counts the symbol's leaf and every node above it.
inline void LzhUpdateTree(LzhTree& tree, unsigned symbol) {
    if (tree.weight[LZH_ROOT] == LZH_WEIGHT_LIMIT) LzhRebuildTree(tree);
    LzhCountPath(tree, tree.parent[LZH_NODES + symbol], [&](size_t c) { return LzhMoveUp(tree, c); });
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

// The adaptive code tree and the offset tables, shared by the decoder and the packer so that
// both keep the same tree symbol after symbol.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "resource/lzh.h"

/// The code tree in three parallel tables indexed by slot, and the depth of every slot.
/// Weights never decrease from slot 0 to the root; an internal node's children sit in slots
/// 2m (0-child) and 2m + 1 (1-child).
struct LzhTree {
    uint16_t weight[LZH_NODES + 1];              ///< node weights; [567] is a 0xFFFF sentinel
    uint16_t child[LZH_NODES];                   ///< 0-child slot, or LZH_NODES + symbol for a leaf
    uint16_t parent[LZH_NODES + LZH_SYMBOLS];    ///< parent slot; [567 + s] is the leaf of s; root's is 0
    uint8_t depth[LZH_NODES];                    ///< levels between the slot and the root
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

/// Sets the depth of the slots below slot, which lies depth levels deep.
void LzhSetDepthsBelow(LzhTree& tree, size_t slot, unsigned depth);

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
    // Slots keep their depth; the nodes below the two that traded change depth with them,
    // which is rare: most trades are of leaves, or of nodes at one depth.
    if (__builtin_expect(tree.depth[c] != tree.depth[l] && (i < LZH_NODES || j < LZH_NODES), 0)) {
        LzhSetDepthsBelow(tree, c, tree.depth[c]);
        LzhSetDepthsBelow(tree, l, tree.depth[l]);
    }
}

/// Slots of trades that an update made less deep than a given depth: the decoder redoes its
/// prefix table below them.
struct LzhShallowTrades {
    unsigned below = 0;                            ///< report slots less deep than this
    unsigned count = 0;                            ///< slots reported
    uint16_t slot[2 * (LZH_LONGEST_CODE + 1)];     ///< the slots, both of each trade
};

/// The move of the update for the node in slot c, whose weight equals the next slot's:
/// finds where it goes, reports the trade if it is shallow, and trades. Returns the slot
/// where the node now is. (Out of line: the levels that do not move, the most, then keep
/// nothing for it in registers.)
size_t LzhMoveUp(LzhTree& tree, size_t c, LzhShallowTrades* shallow);

/// LzhCountPath without the depth: one level at a time, testing for the root at each.
void LzhCountToRoot(LzhTree& tree, size_t slot, LzhShallowTrades* shallow);

/// Counts the node in slot and steps to its parent; returns false, with nothing changed, for
/// a node whose weight equals the next slot's, which has to move.
__attribute__((always_inline)) inline bool LzhCountStep(LzhTree& tree, size_t& slot) {
    unsigned w = tree.weight[slot];
    if (__builtin_expect(w == tree.weight[slot + 1], 0)) return false;
    tree.weight[slot] = static_cast<uint16_t>(w + 1);
    slot = tree.parent[slot];
    return true;
}

/// The update from the node in slot, depth levels below the root, up: adds one to each node
/// from slot to the root, moving a node whose weight equals the next slot's up past every slot
/// of its weight, to the highest of them, before it is counted. Trades of slots less deep than
/// shallow->below are reported there, when shallow is not null.
///
/// The levels are counted without a test for the root at each: the depth says how many there
/// are, and the walk up runs unrolled from the case for it; after a move, from the case for
/// the depth of the slot the node moved to.
__attribute__((always_inline)) inline void LzhCountPath(LzhTree& tree, size_t slot, unsigned depth,
                                                        LzhShallowTrades* shallow) {
    for (;;) {
        switch (depth) {
        case 21:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 20:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 19:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 18:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 17:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 16:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 15:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 14:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 13:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 12:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 11:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 10:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 9:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 8:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 7:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 6:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 5:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 4:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 3:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 2:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 1:
            if (!LzhCountStep(tree, slot)) break;
            [[fallthrough]];
        case 0:
            // slot is the root, which never moves: the sentinel above it outweighs it.
            ++tree.weight[LZH_ROOT];
            return;
        default:  // deeper than any tree of this size can be
            LzhCountToRoot(tree, slot, shallow);
            return;
        }
        size_t l = LzhMoveUp(tree, slot, shallow);
        slot = tree.parent[l];
        depth = tree.depth[l] - 1u;
    }
}

/// Counts one more occurrence of symbol (0-283): rebuilds first when the root has reached
/// LZH_WEIGHT_LIMIT, then counts the symbol's leaf and every node above it.
inline void LzhUpdateTree(LzhTree& tree, unsigned symbol) {
    if (tree.weight[LZH_ROOT] == LZH_WEIGHT_LIMIT) LzhRebuildTree(tree);
    size_t leaf = tree.parent[LZH_NODES + symbol];
    LzhCountPath(tree, leaf, tree.depth[leaf], nullptr);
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

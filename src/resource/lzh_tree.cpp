#include "resource/lzh_tree.h"

#include <algorithm>
#include <cstring>

void LzhInitTree(LzhTree& tree) {
    for (unsigned s = 0; s < LZH_SYMBOLS; ++s) {
        tree.weight[s] = 1;
        tree.child[s] = static_cast<uint16_t>(LZH_NODES + s);
        tree.parent[LZH_NODES + s] = static_cast<uint16_t>(s);
    }
    unsigned i = 0;
    for (unsigned j = LZH_SYMBOLS; j < LZH_NODES; ++j, i += 2) {
        tree.weight[j] = static_cast<uint16_t>(tree.weight[i] + tree.weight[i + 1]);
        tree.child[j] = static_cast<uint16_t>(i);
        tree.parent[i] = tree.parent[i + 1] = static_cast<uint16_t>(j);
    }
    tree.weight[LZH_NODES] = 0xFFFF;
    tree.parent[LZH_ROOT] = 0;
    tree.depth[LZH_ROOT] = 0;
    LzhSetDepthsBelow(tree, LZH_ROOT, 0);
}

void LzhRebuildTree(LzhTree& tree) {
    // Gather the leaves in slot order, which keeps them sorted; the +1 keeps every weight >= 1.
    unsigned j = 0;
    for (unsigned i = 0; i < LZH_NODES; ++i) {
        if (tree.child[i] >= LZH_NODES) {
            tree.weight[j] = static_cast<uint16_t>((tree.weight[i] + 1u) >> 1);
            tree.child[j] = tree.child[i];
            ++j;
        }
    }
    unsigned i = 0;
    for (j = LZH_SYMBOLS; j < LZH_NODES; ++j, i += 2) {
        auto f = static_cast<uint16_t>(tree.weight[i] + tree.weight[i + 1]);
        tree.weight[j] = f;
        unsigned k = j - 1;
        while (tree.weight[k] > f) --k;
        ++k;
        std::memmove(&tree.weight[k + 1], &tree.weight[k], (j - k) * sizeof tree.weight[0]);
        std::memmove(&tree.child[k + 1], &tree.child[k], (j - k) * sizeof tree.child[0]);
        tree.weight[k] = f;
        tree.child[k] = static_cast<uint16_t>(i);
    }
    for (i = 0; i < LZH_NODES; ++i) {
        unsigned c = tree.child[i];
        tree.parent[c] = static_cast<uint16_t>(i);
        if (c < LZH_NODES) tree.parent[c + 1] = static_cast<uint16_t>(i);
    }
    LzhSetDepthsBelow(tree, LZH_ROOT, 0);
}

void LzhSetDepthsBelow(LzhTree& tree, size_t slot, unsigned depth) {
    size_t c = tree.child[slot];
    if (c >= LZH_NODES) return;
    tree.depth[c] = tree.depth[c + 1] = static_cast<uint8_t>(depth + 1);
    LzhSetDepthsBelow(tree, c, depth + 1);
    LzhSetDepthsBelow(tree, c + 1, depth + 1);
}

size_t LzhLastOfWeightFar(const LzhTree& tree, size_t c, unsigned w) {
    // Slot c + 2 weighs w. Runs of a few slots are the most common: look at the next ones
    // first. (Each slot looked at weighs w, below the sentinel's 0xFFFF, so the one after it
    // exists.)
    for (size_t l = c + 2; l < c + 5; ++l)
        if (tree.weight[l + 1] > w) return l;
    // Then gallop up and halve back: the same slot as a step-by-step search, without walking
    // the long runs of equal weights (the 284 leaves of weight 1 at the start, for one).
    size_t lo = c + 5;  // weight w
    size_t hi;          // weight above w
    for (size_t step = 1;; step <<= 1) {
        if (lo + step >= LZH_NODES || tree.weight[lo + step] > w) {
            hi = lo + step < LZH_NODES ? lo + step : LZH_NODES;
            break;
        }
        lo += step;
    }
    while (hi - lo > 1) {
        size_t mid = (lo + hi) / 2;
        if (tree.weight[mid] <= w)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

size_t LzhMoveUp(LzhTree& tree, size_t c, LzhShallowTrades* shallow) {
    unsigned w = tree.weight[c];
    size_t l = LzhLastOfWeight(tree, c, w);
    if (shallow != nullptr && std::min(tree.depth[c], tree.depth[l]) < shallow->below) {
        shallow->slot[shallow->count++] = static_cast<uint16_t>(c);
        shallow->slot[shallow->count++] = static_cast<uint16_t>(l);
    }
    LzhTrade(tree, c, l, w);
    return l;
}

void LzhCountToRoot(LzhTree& tree, size_t slot, LzhShallowTrades* shallow) {
    do {
        if (!LzhCountStep(tree, slot)) slot = tree.parent[LzhMoveUp(tree, slot, shallow)];
    } while (slot != 0);
}

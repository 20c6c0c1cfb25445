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
    tree.parent[LZH_ROOT] = tree.parent[LZH_ABOVE_ROOT] = static_cast<uint16_t>(LZH_ABOVE_ROOT);
    tree.weight[LZH_ABOVE_ROOT] = 0;
    tree.weight[LZH_ABOVE_ROOT + 1] = 0xFFFF;
    std::memset(tree.lastOfWeight, 0, sizeof tree.lastOfWeight);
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
}

size_t LzhLastOfWeightFar(LzhTree& tree, size_t c, unsigned w) {
    // Slot c + 2 weighs w, and the slots above it are sorted by weight. The guess from the last
    // search for this weight narrows the range: a run's top moves down by one slot each time
    // one of its nodes is counted, so the guess (left one below the slot found) is most often
    // right, and is never trusted without a look at the weights.
    size_t lo = c + 2;         // weight w
    size_t hi = LZH_NODES;     // weight above w (the sentinel's)
    size_t guess = tree.lastOfWeight[w & 0xFF];
    if (guess > lo && guess < hi) {
        if (tree.weight[guess] <= w)
            lo = guess;
        else
            hi = guess;
    }
    if (tree.weight[lo + 1] > w) {
        hi = lo + 1;
    } else {
        // Gallop up from lo, then halve back: the same slot as a step-by-step search, without
        // walking the long runs of equal weights (the 284 leaves of weight 1 at the start, for
        // one).
        for (size_t step = 1; lo + step < hi; step <<= 1) {
            if (tree.weight[lo + step] > w) {
                hi = lo + step;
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
    }
    // The node found takes weight w + 1: the run's top moves down by one.
    tree.lastOfWeight[w & 0xFF] = static_cast<uint16_t>(lo - 1);
    return lo;
}

size_t LzhMoveUp(LzhTree& tree, size_t c) {
    unsigned w = tree.weight[c];
    size_t l = LzhLastOfWeight(tree, c, w);
    LzhTrade(tree, c, l, w);
    return l;
}

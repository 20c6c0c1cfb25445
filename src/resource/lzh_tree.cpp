#include "resource/lzh_tree.h"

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

size_t LzhLastOfWeightFar(const LzhTree& tree, size_t c, unsigned w) {
    // Gallop up from c + 2, then halve back: the same slot as a step-by-step search, without
    // walking the long runs of equal weights (the 284 leaves of weight 1 at the start, for
    // one).
    size_t lo = c + 2;  // weight w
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

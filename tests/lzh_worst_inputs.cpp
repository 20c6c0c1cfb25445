#include "lzh_worst_inputs.h"

#include <random>

#include "resource/lzh_pack.h"

namespace {

// Every 3-byte token whose prefix hashes like "the" at the finder's widest
// table; a narrower table keeps fewer top bits, so they collide there too. Both chains of a
// position fill with them: its 3-byte chain, and its 4-byte chain for every next first byte.
std::vector<std::string> CollidingTokens() {
    auto hash = [](uint8_t a, uint8_t b, uint8_t c) {
        return LzhPrefixHash(uint32_t{a} << 24 | uint32_t{b} << 16 | uint32_t{c} << 8, LZH_HASH_BITS_MAX);
    };
    const uint32_t target = hash('t', 'h', 'e');
    std::vector<std::string> tokens;
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            for (int c = 0; c < 256; ++c)
                if (hash(uint8_t(a), uint8_t(b), uint8_t(c)) == target)
                    tokens.push_back({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
    return tokens;
}

}  // namespace

std::vector<uint8_t> LzhWorstInput(const std::string& name, size_t n) {
    std::vector<uint8_t> out;
    out.reserve(n + 2);
    std::mt19937 rng(36);
    if (name == "zeros") {
        out.assign(n, 0);
    } else if (name == "abab") {
        for (size_t i = 0; i < n; ++i) out.push_back(i % 2 == 0 ? 'a' : 'b');
    } else if (name == "ab-random") {
        for (size_t i = 0; i < n; ++i) out.push_back(rng() & 1 ? 'b' : 'a');
    } else if (name == "collide") {
        static const std::vector<std::string> tokens = CollidingTokens();
        while (out.size() < n) {
            const std::string& t = tokens[rng() % tokens.size()];
            out.insert(out.end(), t.begin(), t.end());
        }
        out.resize(n);
    }
    return out;
}

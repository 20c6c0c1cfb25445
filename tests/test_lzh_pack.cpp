// The packer: whatever it packs comes back exactly, and its streams use the copies that the
// decoder's window rules allow, at their edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "lzh_support.h"
#include "lzh_worst_inputs.h"
#include "resource/lzh.h"
#include "resource/lzh_pack.h"
#include "sha256.h"

namespace {

std::string Random(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = static_cast<char>(rng());
    return s;
}

// English-like text with repeats at all distances.
std::string Text(size_t n) {
    static const char* words[] = {"the ", "shell ", "menu ", "window ", "prints ", "page ", "of ",
                                  "document ", "and ", "order ", "form ", "game ", "key ", "\r\n"};
    std::mt19937 rng(7);
    std::string s;
    while (s.size() < n) s += words[rng() % 14];
    s.resize(n);
    return s;
}

std::string Expanded(const std::vector<uint8_t>& stream, size_t size) {
    return ExpandFromMemory(std::string(stream.begin(), stream.end()), static_cast<uint32_t>(size),
                            static_cast<uint32_t>(stream.size()));
}

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

struct RoundTrip {
    const char* what;
    std::function<std::string()> make;
};

TEST(LzhPack, EveryInputComesBackExactly) {
    const RoundTrip cases[] = {
        {"empty", [] { return std::string(); }},
        {"one byte", [] { return std::string("A"); }},
        {"one space", [] { return std::string(" "); }},
        {"0xE5 x 50000", [] { return std::string(50000, '\xe5'); }},
        {"spaces", [] { return std::string(5000, ' '); }},
        {"text", [] { return LicenseText(); }},
        {"generated text", [] { return Text(30000); }},
        {"random bytes", [] { return Random(20000, 1); }},
        {"binary with structure",
         [] {
             std::string s;
             for (int i = 0; i < 9000; ++i) s += static_cast<char>(i % 251 ^ (i >> 7));
             return s + Random(500, 2) + s.substr(100, 4000);
         }},
        // Over 32484 symbols: the tree is rebuilt, twice for the longest.
        {"random 40000", [] { return Random(40000, 3); }},
        {"random 65535", [] { return Random(65535, 4); }},
        {"text 65535", [] { return Text(65535); }},
    };
    std::vector<RoundTrip> all(std::begin(cases), std::end(cases));
    // The packer's worst inputs, at the longest a document may be.
    for (const char* worst : LZH_WORST_INPUTS)
        all.push_back({worst, [worst] {
                           std::vector<uint8_t> bytes = LzhWorstInput(worst, 65535);
                           return std::string(bytes.begin(), bytes.end());
                       }});
    for (const auto& c : all) {
        SCOPED_TRACE(c.what);
        std::string input = c.make();
        auto packed = LzhPack(Bytes(input), input.size());
        EXPECT_EQ(Expanded(packed, input.size()), input);
        // The stream is the parse's items, coded as they are.
        EXPECT_EQ(LzhEncodeItems(LzhParseInput(Bytes(input), input.size())), packed);
    }
}

// Where the copies of a parse sit: output position of each copy, in a form that names the
// window edges the decoder must get right.
struct CopyFacts {
    bool offsetZero = false;          // a copy of the last byte, overlapping its own output
    bool offsetMax = false;           // offset 4095: the byte stored 4096 positions earlier
    bool wrapsWindow = false;         // reads or writes across window position 4095
    bool readsInitialSpaces = false;  // reads window bytes that no output has written yet
    bool readsUnwritten = false;      // reads window positions 4066-4095 before they are written
};

CopyFacts Facts(const std::vector<LzhItem>& items) {
    CopyFacts f;
    int64_t p = 0;  // output position
    for (const auto& item : items) {
        if (item.length == 0) {
            ++p;
            continue;
        }
        int64_t from = p - item.value - 1;  // output position of the first byte read
        f.offsetZero |= item.value == 0;
        f.offsetMax |= item.value == 4095;
        int64_t writeAt = (LZH_START_POS + p) % LZH_WINDOW;
        int64_t readAt = ((LZH_START_POS + from) % 4096 + 4096) % 4096;
        f.wrapsWindow |= writeAt + item.length > 4096 || readAt + item.length > 4096;
        f.readsInitialSpaces |= from < 0;
        f.readsUnwritten |= from < -static_cast<int64_t>(LZH_START_POS);
        p += item.length;
    }
    return f;
}

TEST(LzhPack, CopiesAtTheWindowsEdges) {
    std::string random = Random(4096, 5);
    struct Case {
        const char* what;
        std::string input;
        bool CopyFacts::*fact;
    } cases[] = {
        {"offset 0", "x" + std::string(100, 'y'), &CopyFacts::offsetZero},
        {"offset 4095", random + random.substr(0, 30), &CopyFacts::offsetMax},
        {"across position 4095", Text(200), &CopyFacts::wrapsWindow},
        {"initial spaces", "   indented\r\n      more", &CopyFacts::readsInitialSpaces},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto items = LzhParseInput(Bytes(c.input), c.input.size());
        EXPECT_TRUE(Facts(items).*c.fact);
        EXPECT_EQ(Expanded(LzhEncodeItems(items), c.input.size()), c.input);
    }
}

// Window positions 4066-4095 are not output yet when a decode starts; the packer must never
// refer to them, even where their bytes would fit.
TEST(LzhPack, NeverReadsWindowBytesThatADecodeHasNotWritten) {
    std::string junk = Random(5000, 6);
    for (std::string input : {std::string(40, ' ') + "x", std::string(29, ' ') + junk.substr(0, 40),
                              Text(300), std::string(4200, ' ')}) {
        auto items = LzhParseInput(Bytes(input), input.size());
        EXPECT_FALSE(Facts(items).readsUnwritten);
        EXPECT_EQ(Expanded(LzhEncodeItems(items), input.size()), input);
    }
}

// The plain greedy parse: at each position the longest match in the window (the decoder's
// initial spaces included, the nearest among equals), else a literal.
std::vector<LzhItem> GreedyItems(const std::string& input) {
    std::string text = std::string(LZH_MAX_COPY, ' ') + input;
    std::vector<LzhItem> items;
    for (size_t e = LZH_MAX_COPY; e < text.size();) {
        size_t limit = std::min<size_t>(LZH_MAX_COPY, text.size() - e), best = 0, bestDistance = 0;
        for (size_t d = 1; d <= std::min<size_t>(LZH_WINDOW, e); ++d) {
            size_t n = 0;
            while (n < limit && text[e - d + n] == text[e + n]) ++n;
            if (n > best) {
                best = n;
                bestDistance = d;
            }
        }
        if (best >= LZH_MIN_COPY) {
            items.push_back(LzhItem{static_cast<uint16_t>(best), static_cast<uint16_t>(bestDistance - 1)});
            e += best;
        } else {
            items.push_back(LzhItem{0, static_cast<uint8_t>(text[e])});
            ++e;
        }
    }
    return items;
}

// Pricing each literal and copy by its code under the tree beats taking the longest match,
// on text of every kind.
TEST(LzhPack, TheCostBasedParseBeatsGreedyOnText) {
    for (const std::string& text : {LicenseText(), Text(20000), LicenseText().substr(0, 2000)}) {
        auto greedy = LzhEncodeItems(GreedyItems(text));
        ASSERT_EQ(Expanded(greedy, text.size()), text);
        auto packed = LzhPack(Bytes(text), text.size());
        EXPECT_LT(packed.size(), greedy.size()) << text.substr(0, 40);
    }
}

// A run of one byte is a literal and then copies of 30 bytes at offset 0, the last one
// shorter: mixing in copies of other lengths, which cost the same bits while the tree is
// young, would keep every length's code long.
TEST(LzhPack, ARunOfOneByteIsOneLiteralAndLongestCopies) {
    for (size_t n : {size_t{31}, size_t{1000}, size_t{50000}}) {
        std::string run(n, '\xe5');
        auto items = LzhParseInput(Bytes(run), run.size());
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0].length, 0);
        for (size_t i = 1; i < items.size(); ++i) {
            EXPECT_EQ(items[i].value, 0) << "item " << i;
            if (i + 1 < items.size()) {
                EXPECT_EQ(items[i].length, LZH_MAX_COPY) << "item " << i;
            }
        }
        EXPECT_EQ(items.size(), 1 + (n - 1 + LZH_MAX_COPY - 1) / LZH_MAX_COPY) << n;
        EXPECT_EQ(Expanded(LzhEncodeItems(items), n), run);
    }
}

// On the inputs that fill hash chains with runs, short periods, two-letter noise or prefixes
// that all share a hash, the packer finds the matches that a search of the whole window finds:
// it packs no larger than the longest match at each position, give or take a few bytes.
TEST(LzhPack, TheWorstInputsPackAsSmallAsTheLongestMatchAtEachPosition) {
    for (const char* worst : LZH_WORST_INPUTS) {
        SCOPED_TRACE(worst);
        std::vector<uint8_t> bytes = LzhWorstInput(worst, 12000);
        std::string input(bytes.begin(), bytes.end());
        auto greedy = LzhEncodeItems(GreedyItems(input));
        auto packed = LzhPack(bytes.data(), bytes.size());
        EXPECT_LE(packed.size(), greedy.size() + 4) << "greedy " << greedy.size();
        EXPECT_EQ(Expanded(packed, input.size()), input);
    }
}

}  // namespace

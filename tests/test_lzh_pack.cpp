// The packer: whatever it packs comes back exactly, and its streams use the copies that the
// decoder's window rules allow, at their edges.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "lzh_support.h"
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string input = c.make();
        for (LzhParse parse : {LZH_PARSE_GREEDY, LZH_PARSE_LAZY}) {
            auto stream = LzhEncodeItems(LzhParseInput(Bytes(input), input.size(), parse));
            EXPECT_EQ(Expanded(stream, input.size()), input) << "parse " << parse;
        }
        auto packed = LzhPack(Bytes(input), input.size());
        EXPECT_EQ(Expanded(packed, input.size()), input);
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
        for (LzhParse parse : {LZH_PARSE_GREEDY, LZH_PARSE_LAZY}) {
            auto items = LzhParseInput(Bytes(c.input), c.input.size(), parse);
            EXPECT_TRUE(Facts(items).*c.fact);
            EXPECT_EQ(Expanded(LzhEncodeItems(items), c.input.size()), c.input);
        }
    }
}

// Window positions 4066-4095 are not output yet when a decode starts; the packer must never
// refer to them, even where their bytes would fit.
TEST(LzhPack, NeverReadsWindowBytesThatADecodeHasNotWritten) {
    std::string junk = Random(5000, 6);
    for (std::string input : {std::string(40, ' ') + "x", std::string(29, ' ') + junk.substr(0, 40),
                              Text(300), std::string(4200, ' ')}) {
        for (LzhParse parse : {LZH_PARSE_GREEDY, LZH_PARSE_LAZY}) {
            auto items = LzhParseInput(Bytes(input), input.size(), parse);
            EXPECT_FALSE(Facts(items).readsUnwritten);
            EXPECT_EQ(Expanded(LzhEncodeItems(items), input.size()), input);
        }
    }
}

TEST(LzhPack, LazyMatchingBeatsGreedyOnText) {
    std::string text = LicenseText();
    auto greedy = LzhEncodeItems(LzhParseInput(Bytes(text), text.size(), LZH_PARSE_GREEDY));
    auto lazy = LzhEncodeItems(LzhParseInput(Bytes(text), text.size(), LZH_PARSE_LAZY));
    EXPECT_LT(lazy.size(), greedy.size());
    EXPECT_EQ(LzhPack(Bytes(text), text.size()), lazy);
}

}  // namespace

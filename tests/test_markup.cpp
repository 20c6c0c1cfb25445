// The shared reading rules of the markup: hexadecimal arguments, codes, the line-end rule,
// the centring measure and the run scan.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "present/markup.h"

namespace {

/// A NUL-ended copy of text in a buffer of exactly its size, so that a read past the NUL is
/// caught by the sanitizer build.
struct Text {
    explicit Text(const std::string& text) : bytes(new uint8_t[text.size() + 1]) {
        std::memcpy(bytes.get(), text.data(), text.size());
        bytes[text.size()] = 0;
    }
    uint8_t* at(size_t i) { return bytes.get() + i; }
    std::unique_ptr<uint8_t[]> bytes;
};

struct HexCase {
    const char* chars;
    int count;
    int value;
};

TEST(ReadHex, DigitsOfEitherCaseAndZeroForAnythingElse) {
    const HexCase cases[] = {
        {"0", 1, 0},     {"9", 1, 9},     {"a", 1, 10},    {"F", 1, 15},     {"z", 1, 0},
        {"G", 1, 0},     {"\xB1", 1, 0},  {"00A", 3, 10},  {"01G", 3, 16},   {"G12", 3, 18},
        {"FFF", 3, 4095}, {"fff", 3, 4095}, {"1 2", 3, 258}, {"5zz", 3, 1280}, {"ab", 1, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chars);
        EXPECT_EQ(ReadHex(reinterpret_cast<const uint8_t*>(c.chars), c.count), c.value);
    }
}

TEST(ReadCode, LettersAreComparedExactlyAndArgumentsCounted) {
    struct Case {
        const char* text;
        MarkupCode code;
        int arg;
        size_t next;  ///< offset of the character after the code
    };
    const Case cases[] = {
        {"^TBa!", CODE_TB, 10, 4}, {"^TBz!", CODE_TB, 0, 4},    {"^CE!", CODE_CE, 0, 3},
        {"^BG4!", CODE_BG, 4, 4},  {"^FGF!", CODE_FG, 15, 4},   {"^EP!", CODE_EP, 0, 3},
        {"^GX00A!", CODE_GX, 10, 6}, {"^GY01G!", CODE_GY, 16, 6}, {"^XX!", CODE_XX, 0, 3},
        {"^tb5!", CODE_OTHER, 0, 3}, {"^ep!", CODE_OTHER, 0, 3},  {"^\r\n!", CODE_OTHER, 0, 3},
        {"^^^!", CODE_OTHER, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Text text(c.text);
        CodeRead read{};
        ASSERT_TRUE(ReadCode(text.at(0), &read));
        EXPECT_EQ(read.code, c.code);
        EXPECT_EQ(read.arg, c.arg);
        EXPECT_EQ(read.next, text.at(c.next));
    }
}

TEST(ReadCode, TextEndingInsideACodeIsNotReadPastItsNul) {
    for (const char* s : {"^", "^E", "^TB", "^FG", "^GX", "^GX1", "^GY12"}) {
        SCOPED_TRACE(s);
        Text text(s);
        CodeRead read{CODE_XX, 7, nullptr};
        EXPECT_FALSE(ReadCode(text.at(0), &read));
        EXPECT_EQ(read.next, nullptr);
    }
    // A complete code right before the NUL is read as usual.
    Text text("^GX123");
    CodeRead read{};
    ASSERT_TRUE(ReadCode(text.at(0), &read));
    EXPECT_EQ(read.arg, 0x123);
    EXPECT_EQ(*read.next, 0);
}

TEST(LineStart, SetAtTheTextStartAndAfterALineFeedOnly) {
    Text text("a\n^XXb ^XX");
    EXPECT_TRUE(CaretStartsLine(text.at(2), text.at(0)));
    EXPECT_FALSE(CaretStartsLine(text.at(8), text.at(0)));
    // At the text's first character nothing before it is read (the buffer starts there).
    Text first("^XX");
    EXPECT_TRUE(CaretStartsLine(first.at(0), first.at(0)));
}

TEST(LineEndRule, SkipsASpaceAndLineFeedOnlyWithTheFlagSet) {
    struct Case {
        const char* text;
        bool lineStart;
        size_t skipped;
    };
    const Case cases[] = {{" \nx", true, 2}, {" \nx", false, 0}, {"\nx", true, 0},
                          {"  \n", true, 0}, {" x\n", true, 0},  {" ", true, 0}, {"", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Text text(c.text);
        EXPECT_EQ(SkipLineEnd(text.at(0), c.lineStart), text.at(c.skipped));
    }
}

TEST(CentredWidth, CountsCharactersButNotCodes) {
    struct Case {
        const char* rest;  ///< what follows ^CE
        int width;
    };
    const Case cases[] = {
        {"^FGF^BG4 There seems to be a problem \n^BG7\n", 29},
        {"Title\n", 5},
        {"Title \n", 6},            // the space that replaced a CR counts
        {" \n", 1},                 // a file line holding only ^CE
        {"ab^FG4cd\n", 4},          // colour codes are not counted
        {"ab^TB5cd\n", 5},          // the argument of TB counts as a character
        {"ab^GX010cd\n", 4},        // so do not the three of GX
        {"ab^GY010cd", 4},          // the NUL ends the measure too
        {"Hello^EPWorld\n", 10},    // ^EP does not stop the measure
        {"ab^XXcd^CEef\n", 6},
        {"a^tbcd\n", 3},            // an unknown code passes over its letters only
        {"", 0},
        {"ab^F", 2},                // a text ending inside a code: nothing past the NUL
        {"ab^FG", 2},
        {"ab^G", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rest);
        Text text(c.rest);
        EXPECT_EQ(CentredWidth(text.at(0)), c.width);
    }
}

TEST(CentreOffset, TruncatesTowardZero) {
    EXPECT_EQ(CentreOffset(5, 75, 29), 21);
    EXPECT_EQ(CentreOffset(5, 75, 26), 22);
    EXPECT_EQ(CentreOffset(5, 75, 71), 0);
    EXPECT_EQ(CentreOffset(5, 75, 72), 0);   // -1 / 2 truncates to 0
    EXPECT_EQ(CentreOffset(5, 75, 73), -1);
    EXPECT_EQ(CentreOffset(5, 75, 80), -4);  // -9 / 2 truncates to -4
}

struct ScanCase {
    const char* name;
    std::string text;
    int col, right;
    size_t stop;  ///< offset where the run ends
    int end;
    bool endsLine, atEdge;
};

TEST(ScanRun, StopsAtCodesLineEndsAndTheRightEdge) {
    const ScanCase cases[] = {
        {"to_line_end", "word\nx", 5, 75, 4, 9, true, false},
        {"to_code", "ab^FG4", 5, 75, 2, 7, false, false},
        {"to_nul", "abc", 5, 75, 3, 8, false, false},
        {"empty_at_line_end", "\nx", 5, 75, 0, 5, true, false},
        // Exactly filling the row: the space or LF behind it is the break.
        {"fills_row_then_space", "abcdefghij k", 0, 10, 10, 10, false, true},
        {"fills_row_then_lf", "abcdefghij\nk", 0, 10, 10, 10, true, true},
        // Filling the row right before a code or the NUL: the last word moves on.
        {"fills_row_then_code", "abcd efghi^XX", 0, 10, 4, 4, false, true},
        {"fills_row_then_nul", "abcd efghi", 0, 10, 4, 4, false, true},
        {"breaks_at_last_space", "ab cd ef ghij", 0, 10, 8, 8, false, true},
        {"breaks_inside", "ab cd efghij", 0, 10, 5, 5, false, true},
        {"cut_without_space", "abcdefghijkl", 0, 10, 10, 10, false, true},
        // A space at the run's very start is no break point.
        {"leading_space_only", " bcdefghijkl", 0, 10, 10, 10, false, true},
        {"already_at_edge", "abc", 10, 10, 0, 10, false, true},
        {"past_edge", "abc", 4000, 75, 0, 4000, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Text text(c.text);
        RunScan scan = ScanRun(text.at(0), c.col, c.right);
        EXPECT_EQ(scan.stop - text.at(0), static_cast<ptrdiff_t>(c.stop));
        EXPECT_EQ(scan.end, c.end);
        EXPECT_EQ(scan.endsLine, c.endsLine);
        EXPECT_EQ(scan.atEdge, c.atEdge);
    }
}

}  // namespace

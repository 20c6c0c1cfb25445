// The page index: CR LF rewritten in place, page starts after each ^EP, the 39-page limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/headless.h"
#include "present/presenter_state.h"
#include "support.h"

namespace {

/// A text in a buffer of exactly its size plus the NUL, indexed through a record.
struct Indexed {
    explicit Indexed(const std::string& text) : bytes(text.begin(), text.end()) {
        bytes.push_back(0);
        bytes.shrink_to_fit();
        // Entries that the index does not set keep what was there before.
        for (auto& page : state.pages) page = &stale;
        state.pages[0] = bytes.data();
        state.numPages = -1;
    }
    std::string Text() const { return std::string(reinterpret_cast<const char*>(bytes.data())); }
    std::vector<long> PageOffsets() const {
        std::vector<long> offsets;
        for (int k = 1; k <= state.numPages; ++k) offsets.push_back(state.pages[k] - bytes.data());
        return offsets;
    }
    std::vector<uint8_t> bytes;
    uint8_t stale = 0;
    PresenterState state{};
};

struct IndexCase {
    const char* name;
    std::string text;
    std::string rewritten;
    std::vector<long> pages;  ///< offsets of entries 1..numPages
};

TEST(IndexPages, RewritesLineEndsAndRecordsPageStarts) {
    const IndexCase cases[] = {
        {"no_page_end", "abc\r\ndef", "abc \ndef", {}},
        {"crlf", "a\r\nb\r\n", "a \nb \n", {}},
        {"cr_cr_lf", "a\r\r\nb", "a\r \nb", {}},
        {"lone_cr_and_lf", "a\rb\nc\r", "a\rb\nc\r", {}},
        {"caret_before_crlf", "^\r\nx\r\n", "^\r\nx \n", {}},
        {"two_pages", "one^EP\r\ntwo^EP\r\n", "one^EP \ntwo^EP \n", {6, 14}},
        {"page_end_before_nul", "x^EP", "x^EP", {4}},
        {"page_ends_back_to_back", "^EP^EP", "^EP^EP", {3, 6}},
        {"lower_case_is_no_page_end", "x^ep^Ep^eP", "x^ep^Ep^eP", {}},
        {"caret_takes_next_two", "^^EP", "^^EP", {}},
        {"no_argument_skipped", "^TBEP^EP", "^TBEP^EP", {8}},
        {"ends_inside_code", "ab^E", "ab^E", {}},
        {"ends_at_caret", "ab\r\n^", "ab \n^", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Indexed doc(c.text);
        IndexPages(&doc.state);
        EXPECT_EQ(doc.Text(), c.rewritten);
        EXPECT_EQ(doc.state.numPages, static_cast<int>(c.pages.size()));
        EXPECT_EQ(doc.PageOffsets(), c.pages);
        EXPECT_EQ(doc.state.pages[0], doc.bytes.data());
        for (size_t k = c.pages.size() + 1; k < PRESENTER_PAGES; ++k) EXPECT_EQ(doc.state.pages[k], &doc.stale) << k;

        // A second pass finds nothing more to rewrite and the same pages.
        IndexPages(&doc.state);
        EXPECT_EQ(doc.Text(), c.rewritten);
        EXPECT_EQ(doc.PageOffsets(), c.pages);
    }
}

std::string Pages(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "page\r\n^EP\r\n";
    return text;
}

TEST(IndexPages, ThirtyNinePageEndsAreTheLimit) {
    HeadlessReset();
    Indexed doc(Pages(39));
    RunEnd end = RunHeadless([&] {
        IndexPages(&doc.state);
        return 0;
    });
    ASSERT_EQ(end.kind, RunEnd::RETURNED) << HeadlessStdout();
    EXPECT_EQ(doc.state.numPages, 39);
    EXPECT_EQ(doc.state.pages[39], doc.bytes.data() + doc.bytes.size() - 3);  // the space before the last LF
    EXPECT_EQ(HeadlessStdout(), "");
}

TEST(IndexPages, AFortiethPageEndIsFatal) {
    HeadlessReset();
    Indexed doc(Pages(40) + "more");
    RunEnd end = RunHeadless([&] {
        IndexPages(&doc.state);
        return 0;
    });
    EXPECT_EQ(end.kind, RunEnd::EXITED);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(HeadlessStdout(), "SHELL ERROR : Too many TextPresenter() pages. --> 40");
}

}  // namespace

// Expected screens for cell-by-cell checks, and golden screens kept in tests/golden.
//
// Golden screens are HeadlessScreenDump text (25 rows of characters, a blank line, 25 rows of
// attributes). Run the tests with TEXTSHELL_UPDATE_GOLDEN=1 to write them afresh from what the
// code shows, then review the change as a diff before committing it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "machine/headless.h"
#include "support.h"

/// An 80x25 screen built by hand: a filled background with text put on it.
struct ExpectedScreen {
    uint8_t chars[25][80];
    uint8_t attrs[25][80];

    /// Every cell the given character and attribute (MakeBackground's defaults).
    explicit ExpectedScreen(uint8_t fill = 0xB1, uint8_t attribute = 0x17) {
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x) {
                chars[y][x] = fill;
                attrs[y][x] = attribute;
            }
    }
    /// Writes text from column x of row y (1-based) in one attribute.
    ExpectedScreen& Put(int x, int y, const std::string& text, uint8_t attribute) {
        for (size_t i = 0; i < text.size(); ++i) {
            chars[y - 1][x - 1 + i] = static_cast<uint8_t>(text[i]);
            attrs[y - 1][x - 1 + i] = attribute;
        }
        return *this;
    }
    /// The same form as HeadlessScreenDump, so a mismatch shows as a diff of two dumps.
    std::string Dump() const {
        std::string dump;
        for (const auto& row : chars) {
            for (uint8_t c : row) dump += (c >= 32 && c < 127) ? static_cast<char>(c) : '.';
            dump += '\n';
        }
        dump += '\n';
        char hex[3];
        for (const auto& row : attrs) {
            for (uint8_t a : row) {
                std::snprintf(hex, sizeof hex, "%02X", a);
                dump += hex;
            }
            dump += '\n';
        }
        return dump;
    }
};

/// Compares the screen with tests/golden/<name>.screen, or writes that file when
/// TEXTSHELL_UPDATE_GOLDEN is set.
inline void ExpectGoldenScreen(const std::string& name) {
    const std::string path = std::string(TEXTSHELL_SOURCE_DIR) + "/tests/golden/" + name + ".screen";
    const std::string actual = HeadlessScreenDump();
    if (std::getenv("TEXTSHELL_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    const std::string expected = ReadFile(path);
    ASSERT_FALSE(expected.empty()) << path << " is missing; TEXTSHELL_UPDATE_GOLDEN=1 writes it";
    EXPECT_EQ(actual, expected) << "screen differs from " << path;
}

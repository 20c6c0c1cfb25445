// A model of a terminal, just enough of a VT100/xterm to read the frame renderer's output back
// as cells and colours: CUP, CUF, CR, LF, ECH, EL, ED, SGR, DECAWM, DECTCEM, CAN and UTF-8
// text. Anything else fails the test, so the renderer cannot rely on sequences the check
// does not understand.
//
// Erasing fills cells with the pen's background where the terminal does background-colour
// erase (bce), else with the default background, as terminals do. What a terminal that keeps
// a scrollback would copy there is counted: lines scrolled off the top by LF, and the whole
// screen where one erase clears it all (ED 2 anywhere, ED 0 from the home position), which
// VTE and tmux copy into the scrollback before clearing.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "machine/cp437.h"

namespace ansi_term {

constexpr int DEFAULT_COLOUR = -1;
constexpr int RGB = 0x1000000;  // flag on a colour value that is 24-bit, not a palette index

struct TermCell {
    uint32_t glyph = ' ';      ///< code point shown
    int fg = DEFAULT_COLOUR;   ///< palette index 0..15, RGB | 0xRRGGBB, or DEFAULT_COLOUR
    int bg = DEFAULT_COLOUR;
    bool blink = false;
    bool operator==(const TermCell&) const = default;
};

struct AnsiTerm {
    int cols;
    int rows;
    bool bce;  ///< erasing fills with the pen's background, not the default one
    std::vector<TermCell> cells;
    int x = 1, y = 1;
    bool pendingWrap = false;
    bool autowrap = true;
    bool cursorVisible = true;
    TermCell pen;
    int glyphWrites = 0;  ///< characters written since the count was last reset
    int erases = 0;       ///< ECH sequences since the count was last reset
    int scrollback = 0;   ///< lines a terminal with a scrollback would have copied there
    bool cornerWithAutowrap = false;  ///< the bottom-right cell was written with autowrap on

    AnsiTerm(int c, int r, bool withBce = true)
        : cols(c), rows(r), bce(withBce), cells(static_cast<size_t>(c * r)) {}

    TermCell& At(int cx, int cy) { return cells[static_cast<size_t>((cy - 1) * cols + cx - 1)]; }

    TermCell Blank() const {
        TermCell blank;
        if (bce) blank.bg = pen.bg;
        return blank;
    }

    void Erase(int fromX, int fromY, int toX, int toY) {
        const TermCell blank = Blank();
        for (int cy = fromY; cy <= toY; ++cy) {
            for (int cx = cy == fromY ? fromX : 1; cx <= (cy == toY ? toX : cols); ++cx) At(cx, cy) = blank;
        }
    }

    void LineFeed() {
        if (y < rows) {
            ++y;
            return;
        }
        cells.erase(cells.begin(), cells.begin() + cols);
        cells.resize(static_cast<size_t>(cols * rows), Blank());
        ++scrollback;
    }

    void Put(uint32_t glyph) {
        if (pendingWrap && autowrap) {
            x = 1;
            LineFeed();
        }
        pendingWrap = false;
        if (x == cols && y == rows && autowrap) cornerWithAutowrap = true;
        TermCell cell = pen;
        cell.glyph = glyph;
        At(x, y) = cell;
        ++glyphWrites;
        if (x < cols) {
            ++x;
        } else {
            pendingWrap = autowrap;
        }
    }

    void Sgr(const std::vector<int>& p) {
        for (size_t i = 0; i < p.size(); ++i) {
            int v = p[i];
            if (v == 0) {
                pen = TermCell{};
            } else if (v == 5) {
                pen.blink = true;
            } else if (v == 25) {
                pen.blink = false;
            } else if (v >= 30 && v <= 37) {
                pen.fg = v - 30;
            } else if (v >= 90 && v <= 97) {
                pen.fg = v - 90 + 8;
            } else if (v >= 40 && v <= 47) {
                pen.bg = v - 40;
            } else if ((v == 38 || v == 48) && i + 4 < p.size() && p[i + 1] == 2) {
                int colour = RGB | (p[i + 2] << 16) | (p[i + 3] << 8) | p[i + 4];
                (v == 38 ? pen.fg : pen.bg) = colour;
                i += 4;
            } else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5 && p[i + 2] < 256) {
                (v == 38 ? pen.fg : pen.bg) = p[i + 2];
                i += 2;
            } else {
                ADD_FAILURE() << "unexpected SGR parameter " << v;
            }
        }
    }

    void Control(char final, bool priv, const std::vector<int>& p) {
        auto arg = [&](size_t i, int dflt) { return i < p.size() && p[i] > 0 ? p[i] : dflt; };
        const int mode = p.empty() ? 0 : p[0];
        pendingWrap = false;
        if (priv && (final == 'h' || final == 'l') && p.size() == 1 && (p[0] == 25 || p[0] == 7)) {
            (p[0] == 25 ? cursorVisible : autowrap) = final == 'h';
        } else if (!priv && final == 'H') {
            y = std::min(arg(0, 1), rows);
            x = std::min(arg(1, 1), cols);
        } else if (!priv && final == 'C') {
            x = std::min(x + arg(0, 1), cols);
        } else if (!priv && final == 'J' && p.size() <= 1 && (mode == 0 || mode == 2)) {
            if (mode == 2 || (x == 1 && y == 1)) scrollback += rows;
            if (mode == 2) {
                Erase(1, 1, cols, rows);
            } else {
                Erase(x, y, cols, rows);
            }
        } else if (!priv && final == 'K' && p.size() <= 1 && mode == 0) {
            Erase(x, y, cols, y);
        } else if (!priv && final == 'X') {
            Erase(x, y, std::min(x + arg(0, 1) - 1, cols), y);
            ++erases;
        } else if (!priv && final == 'm') {
            Sgr(p.empty() ? std::vector<int>{0} : p);
        } else {
            ADD_FAILURE() << "unexpected control sequence ending in " << final;
        }
    }

    void Feed(const std::string& bytes) {
        size_t i = 0;
        while (i < bytes.size()) {
            auto b = static_cast<uint8_t>(bytes[i]);
            if (b == 0x1b) {
                ASSERT_LT(i + 1, bytes.size());
                ASSERT_EQ(bytes[i + 1], '[') << "only CSI sequences are expected";
                i += 2;
                bool priv = i < bytes.size() && bytes[i] == '?';
                if (priv) ++i;
                std::vector<int> params;
                std::string number;
                while (i < bytes.size() && (std::isdigit(static_cast<uint8_t>(bytes[i])) || bytes[i] == ';')) {
                    if (bytes[i] == ';') {
                        params.push_back(number.empty() ? 0 : std::stoi(number));
                        number.clear();
                    } else {
                        number += bytes[i];
                    }
                    ++i;
                }
                if (!number.empty() || !params.empty()) params.push_back(number.empty() ? 0 : std::stoi(number));
                ASSERT_LT(i, bytes.size());
                Control(bytes[i++], priv, params);
            } else if (b == '\r') {
                x = 1;
                pendingWrap = false;
                ++i;
            } else if (b == '\n') {
                LineFeed();
                pendingWrap = false;
                ++i;
            } else if (b == 0x18) {
                ++i;  // CAN: cancels a sequence; nothing to cancel between sequences
            } else if (b < 0x20 || b == 0x7f) {
                ADD_FAILURE() << "unexpected control byte " << int(b);
                ++i;
            } else {
                Put(NextUtf8(bytes, i));
            }
        }
    }
};

}  // namespace ansi_term

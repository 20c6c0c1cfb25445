// Drawings from ANSI-art editors, imported by shltool screen and drawn by shltool render, look
// exactly as an independent renderer of such art draws them: Debian's ansilove, in 9-dot cells,
// pixel for pixel, apart from the glyphs its font draws otherwise than the VGA's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "png_read.h"
#include "shltool_run.h"
#include "support.h"

namespace {

/// The glyphs that ansilove's code page 437 font draws otherwise than the IBM VGA font that
/// shltool renders with (found by drawing all 256 in both). A cell holding one of them may
/// differ, in its own two colours only.
const std::set<uint8_t> FONT_DIFFERENCES = {
    0x60 /* ` */, 0x66 /* f */, 0x76 /* v */, 0x7C /* | */, 0x7E /* ~ */, 0x80 /* Ç */, 0x87 /* ç */,
    0x8F /* Å */, 0x90 /* É */, 0x91 /* æ */, 0x9B /* ¢ */, 0x9F /* ƒ */, 0xA6 /* ª */, 0xA7 /* º */,
    0xAB /* ½ */, 0xAC /* ¼ */, 0xE0 /* α */, 0xE2 /* Γ */, 0xE4 /* Σ */, 0xE5 /* σ */, 0xE6 /* µ */,
    0xE7 /* τ */, 0xE8 /* Φ */, 0xEA /* Ω */, 0xED /* φ */, 0xEE /* ε */, 0xF1 /* ± */, 0xF5 /* ⌡ */,
    0xF6 /* ÷ */, 0xFA /* · */, 0xFC /* ⁿ */, 0xFD /* ² */, 0xFE /* ■ */,
};
/// The most cells of one drawing that may differ so.
constexpr int HANDFUL = 8;

constexpr uint32_t VGA[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr int ANSI_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};

/// A SAUCE record for 80x25 ANSI art or binary text, with the end-of-file byte before it.
std::string Sauce(uint8_t dataType, uint8_t fileType, bool ice) {
    std::string r(128, '\0');
    r.replace(0, 7, "SAUCE00");
    r[94] = static_cast<char>(dataType);
    r[95] = static_cast<char>(fileType);
    if (dataType == 1) {
        r[96] = 80;
        r[98] = 25;
    }
    r[105] = static_cast<char>(ice ? 0x05 : 0x04);
    r.replace(106, 7, "IBM VGA");
    return "\x1a" + r;
}

/// SGR for a PC attribute, from a reset: bold for a bright text colour, blink for bit 7.
std::string Pen(uint8_t attribute) {
    std::string sgr = "\x1b[0;";
    if (attribute & 0x08) sgr += "1;";
    if (attribute & 0x80) sgr += "5;";
    return sgr + "3" + std::to_string(ANSI_OF_PC[attribute & 7]) + ";4" +
           std::to_string(ANSI_OF_PC[(attribute >> 4) & 7]) + "m";
}

std::string EveryColour() {
    std::string art;
    for (int back = 0; back < 8; ++back) {
        for (int text = 0; text < 16; ++text) art += Pen(static_cast<uint8_t>(back << 4 | text)) + "Ab";
        art += "\x1b[0m\r\n";
    }
    // Blinking text (blink is on: dark backgrounds), and reverse video with bold and blink.
    for (int text = 0; text < 16; ++text) art += Pen(static_cast<uint8_t>(0x80 | (text * 3 % 8) << 4 | text)) + "Zq";
    art += "\x1b[0m\r\n";
    art += "\x1b[0;1;7;31;44mBold reverse\x1b[0;5;7;32;45m blink reverse \x1b[0m\r\n";
    return art;
}

std::string CursorMoves() {
    return "\x1b[0m\x1b[5;10H\x1b[1;33;44mHERE\x1b[2AUP\x1b[3BDOWN\x1b[12DBACK\x1b[6CON\x1b[HHome\x1b[3;40fAt"
           "\x1b[s\x1b[20;70H\x1b[0;36mSaved?\x1b[uYes\x1b[12;1H\x1b[0;32mRow 12\x1b[B\x1b[A\x1b[C\x1b[D!\r\n"
           "\x1b[0mNext line\x1b[25;80HZ";
}

std::string ClearedFirst() {
    std::string art = "\x1b[0m\x1b[2J";
    for (int row = 1; row <= 12; ++row)
        art += Pen(static_cast<uint8_t>(row % 7 + 1)) + "Line " + std::to_string(row) + ": Lorem ipsum dolor sit\r\n";
    return art;
}

std::string TenRows() {
    std::string art;
    for (int row = 1; row <= 10; ++row) art += Pen(static_cast<uint8_t>(0x10 * (row % 8) | 0x0E)) + "Row " + std::to_string(row) + "\r\n";
    return art + "\x1b[0m";
}

std::string FullRows() {
    std::string art;
    for (int row = 0; row < 6; ++row) {
        art += Pen(static_cast<uint8_t>(0x1F + row * 0x10 % 0x80));
        for (int x = 0; x < 80; ++x) art += static_cast<char>('A' + (x + row) % 26);
        if (row % 2 == 1) art += "\r\n";  // a full row's CR LF leaves an empty row after it
    }
    return art + "\x1b[0mEnd";
}

std::string LineDrawing() {
    std::string art = "\x1b[0;1;37;44m";
    for (int c = 0xB0; c <= 0xDF; ++c) art += static_cast<char>(c);
    art += "\r\n\x1b[0;33;40m";
    for (int c = 0xB0; c <= 0xDF; ++c) art += static_cast<char>(c);
    art += "\r\n\x1b[0;1;32;41m\xc9\xcd\xcd\xcd\xcb\xcd\xcd\xbb\r\n\xba Ok\xba  \xba\r\n\xc8\xcd\xcd\xcd\xca\xcd\xcd\xbc";
    return art + "\x1b[0m";
}

std::string BlinkingText(bool ice) {
    return "\x1b[0m\x1b[5;41;33mBlink\x1b[0;5;1;44;37m or bright \x1b[0;46;30mplain\x1b[0m" + Sauce(1, 1, ice);
}

/// Character/attribute pairs: letters and digits in every attribute but blinking text on black
/// (0x80 to 0x8F), rows of 80. ansilove draws the background of those cells of binary text
/// dark grey, unlike any other blinking cell and unlike the same cells of ANSI art (which the
/// colour drawing has): they go without blink here.
std::string EveryAttribute(int rows) {
    std::string bin;
    const std::string letters = "ABCDEGHIJKLMNOPQRSTUWXYZabcdeghijklmnopqrstuwxyz0123456789";
    for (int i = 0; i < 80 * rows; ++i) {
        bin += letters[static_cast<size_t>(i) % letters.size()];
        const int attribute = (i * 7) & 0xFF;
        bin += static_cast<char>((attribute & 0xF0) == 0x80 ? attribute & 0x7F : attribute);
    }
    return bin;
}

struct Drawing {
    const char* what;
    const char* name;        ///< file name, its extension the format
    std::string bytes;
    int rows;                ///< rows ansilove draws of it
    const char* options;     ///< how ansilove is to read it
    std::string oracle = {};  ///< what ansilove reads instead, when not the same bytes
};

/// PC colour of an RGB value of the palette; -1 for another.
int PcColour(uint32_t rgb) {
    for (int i = 0; i < 16; ++i)
        if (VGA[i] == rgb) return i;
    return -1;
}

class AnsiloveTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(AnsiloveTest, ImportedScreensLookAsAnsiloveDrawsThem) {
    if (std::system("command -v ansilove >/dev/null 2>&1") != 0)
        FAIL() << "ansilove is missing: the comparison cannot run (scripts/deps.sh test installs it)";
    const Drawing drawings[] = {
        {"every colour, blink and reverse", "colours.ans", EveryColour(), 10, ""},
        {"every cursor move and the saved place", "moves.ans", CursorMoves(), 25, ""},
        {"the screen cleared first", "cleared.ans", ClearedFirst(), 12, ""},
        {"a drawing of ten rows", "ten.ans", TenRows(), 10, ""},
        {"full rows wrap; CR LF after one leaves an empty row", "full.ans", FullRows(), 10, ""},
        {"line drawing and blocks: the ninth dot", "lines.ans", LineDrawing(), 5, ""},
        {"SAUCE without iCE colours: blink", "blink.ans", BlinkingText(false), 1, "-S"},
        // With iCE colours the drawing keeps its bytes, which the VGA shows as blink: the same
        // as the drawing without the flag.
        {"SAUCE with iCE colours: shown as blink", "ice.ans", BlinkingText(true), 1, "-S", BlinkingText(false)},
        {"binary text, every attribute", "every.bin", EveryAttribute(25), 25, "-c 80"},
        {"binary text of ten rows", "ten.bin", EveryAttribute(10), 10, "-c 80"},
        // ansilove takes no width from a binary text's SAUCE record: it is given the same.
        {"binary text with SAUCE", "sauce.bin", EveryAttribute(25) + Sauce(5, 40, false), 25, "-c 80"},
    };
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.what);
        WriteFile(d.name, d.bytes);
        ToolRun import = Shltool(std::string("screen ") + d.name + " S.SHL");
        ASSERT_EQ(import.status, 0) << import.err;
        ToolRun render = Shltool("render S.SHL --png ours.png");
        ASSERT_EQ(render.status, 0) << render.err;
        const std::string extension = std::string(d.name).substr(std::string(d.name).find('.'));
        WriteFile("oracle" + extension, d.oracle.empty() ? d.bytes : d.oracle);
        const std::string command =
            std::string("ansilove -q -b 9 ") + d.options + " -o theirs.png oracle" + extension + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;

        const Picture ours = ReadPng("ours.png"), theirs = ReadPng("theirs.png");
        ASSERT_EQ(ours.width, 720);
        ASSERT_EQ(ours.height, 400);
        ASSERT_EQ(theirs.width, 720);
        if (theirs.height != d.rows * 16) {
            ADD_FAILURE() << "ansilove drew " << theirs.height / 16 << " rows, not " << d.rows;
            continue;
        }
        const std::string cells = ReadFile("S.SHL").substr(7);
        int differing = 0;
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column) {
                const uint8_t character = static_cast<uint8_t>(cells[(row * 80 + column) * 2]);
                const uint8_t attribute = static_cast<uint8_t>(cells[(row * 80 + column) * 2 + 1]);
                bool same = true, ownColours = true;
                for (int y = row * 16; y < row * 16 + 16; ++y)
                    for (int x = column * 9; x < column * 9 + 9; ++x) {
                        // Below ansilove's last row the screen is blank: black.
                        const uint32_t expected = row < d.rows ? theirs.At(x, y) : 0;
                        same = same && ours.At(x, y) == expected;
                        for (uint32_t rgb : {ours.At(x, y), expected}) {
                            const int pc = PcColour(rgb);
                            ownColours = ownColours && (pc == (attribute & 0x0F) || pc == ((attribute >> 4) & 7));
                        }
                    }
                if (same) continue;
                ++differing;
                EXPECT_TRUE(FONT_DIFFERENCES.count(character) == 1 && ownColours)
                    << "cell " << column + 1 << "," << row + 1 << " (character " << static_cast<int>(character)
                    << ", attribute " << static_cast<int>(attribute) << ") differs";
            }
        EXPECT_LE(differing, HANDFUL);
    }
}

}  // namespace

// shltool screen: drawings from ANSI-art editors (.ANS, .BIN, .XB) and the readable source
// become the screen file the shell paints, cell for cell as the console would draw them;
// screens go back to those formats and return byte for byte; what does not fit is refused
// with its size or place.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

#include "machine/cp437.h"
#include "shltool_run.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

// The screen is COLS by ROWS cells of two bytes each, a character and then its attribute. That
// makes 80 * 25 * 2 = 4,000 bytes of cells.
constexpr int COLS = 80, ROWS = 25;
// Built with an explicit length of 7 so that the trailing 0x1a byte belongs to the header. A
// screen file is this header followed by the 4,000 cell bytes, 4,007 bytes in all, which CellsOf
// checks.
const std::string HEADER("SCREEN\x1a", 7);

/// An 80x25 screen as a test expects it: blank cells (space, light grey on black) with the
/// test's text put in.
struct Cells {
    // Character and attribute bytes row by row from the top left, so cell (x, y) starts at byte
    // ((y - 1) * 80 + x - 1) * 2.
    std::string bytes;
    Cells() {
        // Attribute 0x07 is light grey on black, and each of the 2,000 cells starts as a space in
        // it.
        for (int i = 0; i < COLS * ROWS; ++i) bytes += std::string{' ', '\x07'};
    }
    /// Puts text at column x, row y (1-based), each character in attribute.
    Cells& Put(int x, int y, const std::string& text, uint8_t attribute) {
        for (size_t i = 0; i < text.size(); ++i) {
            // Offsets are linear, so text longer than the rest of the row carries on at column 1
            // of the next row. For example, Put(3, 2, ...) writes its first character at ((1 * 80)
            // + 2) * 2 = 164.
            const size_t at = (static_cast<size_t>(y - 1) * COLS + static_cast<size_t>(x - 1) + i) * 2;
            bytes[at] = text[i];
            bytes[at + 1] = static_cast<char>(attribute);
        }
        // Returning *this lets Put and Fill calls chain, as the expected screens of the cases
        // below are built.
        return *this;
    }
    /// Fills columns x0..x1 of rows y0..y1 with character in attribute.
    Cells& Fill(int x0, int y0, int x1, int y1, char character, uint8_t attribute) {
        // Each row from y0 to y1 gets x1 - x0 + 1 copies of the character through Put. So Fill(1,
        // 1, 80, 25, ...) covers every cell and Fill(4, 1, 80, 1, ...) covers 77.
        for (int y = y0; y <= y1; ++y) Put(x0, y, std::string(static_cast<size_t>(x1 - x0 + 1), character), attribute);
        return *this;
    }
    // The bytes a screen file holds for these cells, for tests that hand the tool a screen to
    // convert.
    std::string File() const { return HEADER + bytes; }
};

/// The first cell where two screens (4,000 bytes each) differ, for a readable failure.
std::string Difference(const std::string& expected, const std::string& actual) {
    // A size mismatch is reported before any cell is compared, so the loop below never reads past
    // the shorter string.
    if (expected.size() != actual.size())
        return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size());
    // Steps one cell (two bytes) at a time. The column is cell % 80 + 1 and the row cell / 80 + 1,
    // so byte 162 (cell 81) is reported as column 2, row 2.
    for (size_t i = 0; i < expected.size(); i += 2)
        if (expected.compare(i, 2, actual, i, 2) != 0) {
            char text[128];
            std::snprintf(text, sizeof text, "cell %zu,%zu: 0x%02X in 0x%02X expected, 0x%02X in 0x%02X read",
                          i / 2 % COLS + 1, i / 2 / COLS + 1, static_cast<uint8_t>(expected[i]),
                          static_cast<uint8_t>(expected[i + 1]), static_cast<uint8_t>(actual[i]),
                          static_cast<uint8_t>(actual[i + 1]));
            return text;
        }
    // The tests compare the result with "", so a mismatch fails with the first differing cell and
    // its bytes in the message.
    return "";
}

/// The cells of a screen file written by the tool (its header checked).
std::string CellsOf(const std::string& file) {
    // EXPECT rather than ASSERT: a wrong size or header is recorded, and the test goes on to
    // compare whatever cells there are.
    EXPECT_EQ(file.size(), 4007u);
    EXPECT_EQ(file.substr(0, 7), HEADER);
    // A file shorter than the header yields no cells. Difference then reports the sizes instead of
    // any read going past the end.
    return file.size() >= 7 ? file.substr(7) : "";
}

/// A SAUCE record as the format lays it out, with the end-of-file byte before it.
std::string Sauce(uint8_t dataType, uint8_t fileType, uint16_t width, uint16_t height, uint8_t flags,
                  const std::string& font) {
    // A 128-byte record filled with zeros, so every field not set below stays zero.
    std::string r(128, '\0');
    r.replace(0, 7, "SAUCE00");
    r[94] = static_cast<char>(dataType);
    r[95] = static_cast<char>(fileType);
    // Width and height are stored little-endian, low byte first. A width of 132 becomes 0x84,
    // 0x00; 65535 becomes 0xFF, 0xFF.
    r[96] = static_cast<char>(width & 0xFF);
    r[97] = static_cast<char>(width >> 8);
    r[98] = static_cast<char>(height & 0xFF);
    r[99] = static_cast<char>(height >> 8);
    r[105] = static_cast<char>(flags);
    // The font name is written from byte 106 with no padding. The bytes after it stay zero, so an
    // empty name leaves the whole field zero.
    r.replace(106, font.size(), font);
    // The 0x1a byte before the record is the end-of-file byte that the tool stops drawing at.
    return "\x1a" + r;
}
std::string AnsiSauce(uint16_t width, uint16_t height, uint8_t flags = 0, const std::string& font = "IBM VGA") {
    // Data type 1 and file type 1 are the values WrittenFilesDescribeThemselves expects in a
    // record the tool writes for ANSI art.
    return Sauce(1, 1, width, height, flags, font);
}

// Concatenates n copies of s; n of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

/// A screen of cells drawn from a seeded generator; characters from allowed (all when empty).
std::string RandomCells(unsigned seed, const std::string& excluded) {
    // A fixed seed gives the same screen on every run, so a failing round trip can be reproduced.
    std::mt19937 random(seed);
    std::string cells;
    // Two bytes are added per kept cell, so the loop ends at exactly 4,000 bytes, 2,000 cells.
    while (cells.size() < 4000) {
        const char c = static_cast<char>(random() & 0xFF);
        // A drawn character found in excluded is dropped with its draw and no attribute is drawn
        // for it. Attributes are never filtered and cover all 256 values.
        if (excluded.find(c) != std::string::npos) continue;
        cells += c;
        cells += static_cast<char>(random() & 0xFF);
    }
    return cells;
}

// Fixture for the screen tests; it holds a TempDir for the lifetime of each test.
class ScreenTest : public ::testing::Test {
protected:
    TempDir dir;

    /// Converts in (written with bytes) to a screen file and returns its cells; the run's
    /// standard error goes to err.
    std::string Import(const std::string& name, const std::string& bytes, std::string* err = nullptr,
                       const std::string& options = "") {
        // Options are appended as they stand, so they must begin with a space, as in " --strict".
        // The output is always out.shl, written over by each case.
        WriteFile(name, bytes);
        ToolRun run = Shltool("screen " + name + " out.shl" + options);
        // A failed run is recorded here, but the cells of out.shl are still read and compared.
        EXPECT_EQ(run.status, 0) << run.err;
        if (err != nullptr) *err = run.err;
        return CellsOf(ReadFile("out.shl"));
    }
};

struct ImportCase {
    const char* what;
    std::string input;
    // Called on a blank Cells to turn it into the screen the case expects; cells it does not touch
    // stay blank.
    std::function<void(Cells&)> expect;
};

// What ANSI art draws, cell by cell: colours, every cursor move and erase of ANSI.SYS and the
// editors, line ends, wrapping, tabs and the glyphs of the control range.
TEST_F(ScreenTest, AnsiArtAsTheConsoleDrawsIt) {
    // Expected attributes follow the VGA byte: foreground in the low four bits, background in bits
    // 4 to 6, blink in bit 7. So ESC[1;31;44m gives bright red 0x0C on blue 0x10, 0x1C. In the
    // cursor case, C at row 6, column 12 is later overwritten by E after ESC[4D and ESC[2C, and Z
    // overwrites X at the saved place. In the first case, a CR alone sends G over E, giving "GF".
    const ImportCase cases[] = {
        {"text and line ends: CR LF, LF alone, CR alone", "AB\r\nCD\nEF\rG",
         [](Cells& c) { c.Put(1, 1, "AB", 0x07).Put(1, 2, "CD", 0x07).Put(1, 3, "GF", 0x07); }},
        {"bold, blink, reverse, conceal and the reset",
         "\x1b[1;31;44mA\x1b[0mB\x1b[5;32mC\x1b[7mD\x1b[27;8mE\x1b[0;36;41m\x1b[22;1mF\x1b[mG",
         [](Cells& c) {
             // With reverse, D swaps green on black to black on green, 0x20, plus the blink still
             // on, giving 0xA0. Conceal then paints E in its background colour, leaving only the
             // blink bit, 0x80.
             c.Put(1, 1, "A", 0x1C).Put(2, 1, "B", 0x07).Put(3, 1, "C", 0x82).Put(4, 1, "D", 0xA0);
             c.Put(5, 1, "E", 0x80).Put(6, 1, "F", 0x4B).Put(7, 1, "G", 0x07);
         }},
        {"default colours, normal intensity and the bright colour codes",
         "\x1b[1;33;45mA\x1b[39mB\x1b[49mC\x1b[22mD\x1b[94mE\x1b[25mF",
         [](Cells& c) {
             // ESC[39m restores the default grey foreground but keeps bold, so B is 0x5F. ESC[94m
             // is bright blue, 0x09, and ESC[25m leaves it unchanged for F.
             c.Put(1, 1, "A", 0x5E).Put(2, 1, "B", 0x5F).Put(3, 1, "C", 0x0F).Put(4, 1, "D", 0x07);
             c.Put(5, 1, "EF", 0x09);
         }},
        {"reverse keeps the intensity on the text", "\x1b[0;1;7;31;44mA\x1b[0;5;7;31;44mB",
         [](Cells& c) { c.Put(1, 1, "A", 0x49).Put(2, 1, "B", 0xC1); }},
        {"cursor moves, places and the saved place",
         "\x1b[5;10HA\x1b[2AB\x1b[3BC\x1b[4DD\x1b[2CE\x1b[HF\x1b[3;3fG\x1b[sX\x1b[10;1HY\x1b[uZ\x1b[0;0HH",
         [](Cells& c) {
             // ESC[0;0H is taken as the home place, so H lands on F at column 1, row 1.
             c.Put(1, 1, "H", 0x07).Put(3, 3, "GZ", 0x07).Put(11, 3, "B", 0x07).Put(10, 5, "A", 0x07);
             c.Put(9, 6, "D", 0x07).Put(12, 6, "E", 0x07).Put(1, 10, "Y", 0x07);
         }},
        {"moves stop at the edges; line moves, column and row",
         "\x1b[5AA\x1b[99DB\x1b[200CC\r\n\x1b[3GD\x1b[2;5dE\x1b[2EF\x1b[1FG",
         [](Cells& c) {
             // Moves are clamped, except that C at column 80 wraps the cursor to row 2 at once, so
             // the CR LF lands on row 3. ESC[2;5d uses only its first parameter as the row,
             // keeping column 4 for E. ESC[2E and ESC[1F move whole lines to column 1.
             c.Put(1, 1, "B", 0x07).Put(80, 1, "C", 0x07).Put(4, 2, "E", 0x07).Put(1, 3, "G", 0x07);
             c.Put(3, 3, "D", 0x07).Put(1, 4, "F", 0x07);
         }},
        {"a column or place past the right edge is the last column", "\x1b[200GA\x1b[2;200HB\x1b[3;81fC",
         [](Cells& c) { c.Put(80, 1, "A", 0x07).Put(80, 2, "B", 0x07).Put(80, 3, "C", 0x07); }},
        {"a column within the row is taken as it is", "\x1b[80GA\x1b[2;1H\x1b[5GB",
         [](Cells& c) { c.Put(80, 1, "A", 0x07).Put(5, 2, "B", 0x07); }},
        {"erase in line: to the end, from the start, all, in the pen's colours",
         "\x1b[44mABCDEFGH\x1b[5D\x1b[K\r\n\x1b[0mABCDEFGH\x1b[5D\x1b[41m\x1b[1K\r\nXYZ\x1b[2K",
         [](Cells& c) {
             // Each erase uses the pen's current attribute. ESC[1K clears from column 1 through
             // the cursor at column 4, leaving EFGH; ESC[K clears from the cursor to column 80.
             c.Put(1, 1, "ABC", 0x17).Fill(4, 1, 80, 1, ' ', 0x17);
             c.Fill(1, 2, 4, 2, ' ', 0x47).Put(5, 2, "EFGH", 0x07);
             c.Fill(1, 3, 80, 3, ' ', 0x47);
         }},
        {"erase the screen: in the pen's colours, the cursor home", "ABC\r\n\x1b[42m\x1b[2JX",
         [](Cells& c) { c.Fill(1, 1, 80, 25, ' ', 0x27).Put(1, 1, "X", 0x27); }},
        {"erase below and above the cursor", "\x1b[3;1H\x1b[43m\x1b[J\x1b[2;3H\x1b[45m\x1b[1J",
         [](Cells& c) { c.Fill(1, 3, 80, 25, ' ', 0x67).Fill(1, 1, 80, 1, ' ', 0x57).Fill(1, 2, 3, 2, ' ', 0x57); }},
        {"a full row wraps at once; without autowrap the last column is overwritten",
         std::string(80, 'a') + "\r\nb\r\n\x1b[?7l" + std::string(84, 'c') + "!\r\nd",
         [](Cells& c) {
             // After 80 a's the cursor is already on row 2, so the CR LF moves to row 3. With
             // ESC[?7l the 84 c's keep writing column 80, and the '!' overwrites the last one.
             c.Put(1, 1, std::string(80, 'a'), 0x07).Put(1, 3, "b", 0x07);
             c.Put(1, 4, std::string(79, 'c') + "!", 0x07).Put(1, 5, "d", 0x07);
         }},
        {"tabs go to the next stop of 8; other control bytes are glyphs; a lone ESC is dropped",
         "A\tB\x01\x07\x08\x7f\x0c\x1bX",
         [](Cells& c) { c.Put(1, 1, "A", 0x07).Put(9, 1, "B\x01\x07\x08\x7f\x0cX", 0x07); }},
        {"the end-of-file byte ends the drawing", "AB\x1a" "CD\r\nEF",
         [](Cells& c) { c.Put(1, 1, "AB", 0x07); }},
        {"a sequence cut short at the end draws nothing more", "AB\x1b[3", [](Cells& c) { c.Put(1, 1, "AB", 0x07); }},
        {"modes and status requests change no cell", "\x1b[?25l\x1b[=7h\x1b[6nA\x1b[4hB",
         [](Cells& c) { c.Put(1, 1, "AB", 0x07); }},
        {"SAUCE width: lines wrap at 40 columns", std::string(45, 'w') + AnsiSauce(40, 0),
         [](Cells& c) { c.Put(1, 1, std::string(40, 'w'), 0x07).Put(1, 2, std::string(5, 'w'), 0x07); }},
    };
    // Each case starts from its own blank screen and runs the tool afresh on in.ans.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Cells expected;
        c.expect(expected);
        EXPECT_EQ(Difference(expected.bytes, Import("in.ans", c.input)), "");
    }
}

struct Refusal {
    const char* what;
    const char* name;
    std::string input;
    const char* options;
    // Compared whole, so any extra line on standard error fails the case.
    std::string message;  // the whole of standard error
};

// What cannot become the shell's screen is refused with its size, its line or what to do,
// and nothing is written.
TEST_F(ScreenTest, RefusesWhatTheScreenCannotHold) {
    // The height of a drawing is its last row reached. The "x\x1b[9999Bx" case reaches row 10000,
    // so downward moves are not clamped when the size is measured. ANSI art without SAUCE is
    // counted 80 columns wide, hence 80x26. An XBin header gives width and height as 16-bit words
    // after "XBIN\x1a", then a font height and a flag byte. 70,011 is the 11-byte header plus
    // 70,000 bytes.
    const Refusal cases[] = {
        {"24-bit colour", "in.ans", "AB\r\n\x1b[1;255;0;0tX", "",
         "shltool: in.ans: line 2: a 24-bit colour (ESC[1;255;0;0t): the screen has the 16 PC colours only; save "
         "without 24-bit colours\n"},
        {"256 colours", "in.ans", "\x1b[38;5;200mX", "",
         "shltool: in.ans: line 1: a colour from the 256-colour or 24-bit range (SGR 38): the screen has the 16 PC "
         "colours only\n"},
        {"wider than the screen", "in.ans", "x" + AnsiSauce(132, 0), "",
         "shltool: in.ans: it is 132x1 (columns x rows): a screen is 80x25 at most; cut it to size in the editor\n"},
        {"taller than the screen", "in.ans", Repeat("x\r\n", 25) + "x", "",
         "shltool: in.ans: it is 80x26 (columns x rows): a screen is 80x25 at most; cut it to size in the editor\n"},
        {"SAUCE of another kind", "in.ans", "x" + Sauce(5, 40, 0, 0, 0, ""), "",
         "shltool: in.ans: its SAUCE record says it is not ANSI art (data type 5, file type 40); save it as ANSI\n"},
        {"another code page", "in.ans", "x" + AnsiSauce(80, 25, 0, "IBM VGA 866"), "",
         "shltool: in.ans: it is drawn in code page 866 (font \"IBM VGA 866\"): the shell shows code page 437; draw "
         "it in code page 437\n"},
        {"another machine's font", "in.ans", "x" + AnsiSauce(80, 25, 0, "Amiga Topaz 1+"), "",
         "shltool: in.ans: it is drawn for the font \"Amiga Topaz 1+\", whose characters are not the PC's: the shell "
         "shows code page 437 in the VGA font\n"},
        {"a PC font's name without its card", "in.ans", "x" + AnsiSauce(80, 25, 0, "IBM  437"), "",
         "shltool: in.ans: it is drawn for the font \"IBM  437\", which is none of the PC's fonts of code page 437 "
         "(IBM VGA, IBM VGA50, IBM VGA25G, IBM EGA, IBM EGA43, each alone or followed by \" 437\"): the shell shows "
         "code page 437 in the VGA font\n"},
        {"a card the PC's fonts do not name", "in.bin", "x\x07" + Sauce(5, 40, 0, 0, 0, "IBM Hercules"), "",
         "shltool: in.bin: it is drawn for the font \"IBM Hercules\", which is none of the PC's fonts of code page "
         "437 (IBM VGA, IBM VGA50, IBM VGA25G, IBM EGA, IBM EGA43, each alone or followed by \" 437\"): the shell "
         "shows code page 437 in the VGA font\n"},
        {"a code page that is no number", "in.ans", "x" + AnsiSauce(80, 25, 0, "IBM VGA latin"), "",
         "shltool: in.ans: it is drawn for the font \"IBM VGA latin\", which is none of the PC's fonts of code page "
         "437 (IBM VGA, IBM VGA50, IBM VGA25G, IBM EGA, IBM EGA43, each alone or followed by \" 437\"): the shell "
         "shows code page 437 in the VGA font\n"},
        {"24-bit colour with endless parameters, named by their start", "in.ans", "\x1b[" + Repeat("1;", 5000) + "1t",
         "",
         "shltool: in.ans: line 1: a 24-bit colour (ESC[1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;1;...t): the screen has the 16 "
         "PC colours only; save without 24-bit colours\n"},
        {"binary text far larger than a screen", "in.bin", std::string(70000, 'x'), "",
         "shltool: in.bin holds 70,000 bytes: more than binary text of the shell's screen can need (65,536)\n"},
        {"XBin far larger than a screen", "in.xb", std::string("XBIN\x1a\x50\x00\x19\x00\x10\x00", 11) +
         std::string(70000, 'x'), "",
         "shltool: in.xb holds 70,011 bytes: more than XBin of the shell's screen can need (65,536)\n"},
        {"screen source far larger than a screen", "in.txt", std::string(70000, '#'), "",
         "shltool: in.txt holds 70,000 bytes: more than screen source of the shell's screen can need (65,536)\n"},
        {"bright backgrounds under --strict", "in.ans", "ab\x1b[5;44mA" + AnsiSauce(80, 25, 1), " --strict",
         "shltool: in.ans: it uses bright backgrounds (iCE colours) in 1 cell, the first at row 1, column 3: the VGA "
         "shows them blinking on the dark background (--strict refuses them)\n"},
        {"binary text of an odd length", "in.bin", "AbC", "",
         "shltool: in.bin: it holds an odd number of bytes (3): binary text is pairs of a character and an "
         "attribute\n"},
        {"binary text taller than the screen", "in.bin", std::string(80 * 26 * 2, 'x'), "",
         "shltool: in.bin: it is 80x26 (columns x rows): a screen is 80x25 at most; cut it to size in the editor\n"},
        {"XBin with a font", "in.xb", std::string("XBIN\x1a\x50\x00\x19\x00\x10\x02", 11), "",
         "shltool: in.xb: it carries its own font: the shell shows the VGA's code page 437 glyphs; save it without "
         "the font\n"},
        {"XBin with a palette", "in.xb", std::string("XBIN\x1a\x50\x00\x19\x00\x10\x01", 11), "",
         "shltool: in.xb: it carries its own palette: the shell shows the VGA's 16 colours; save it without the "
         "palette\n"},
        {"XBin larger than the screen, told by its header", "in.xb", std::string("XBIN\x1a\x64\x00\x1e\x00\x10\x00", 11), "",
         "shltool: in.xb: it is 100x30 (columns x rows): a screen is 80x25 at most; cut it to size in the editor\n"},
        {"ANSI art as wide as SAUCE can say", "in.ans", "x\x1b[9999Bx" + AnsiSauce(65535, 0), "",
         "shltool: in.ans: it is 65535x10000 (columns x rows): a screen is 80x25 at most; cut it to size in the "
         "editor\n"},
        {"XBin cut short", "in.xb", std::string("XBIN\x1a\x02\x00\x02\x00\x10\x00", 11) + "a\x07" "b\x07", "",
         "shltool: in.xb: it is cut short: it holds 2 of its 4 cells\n"},
        {"a screen file too short", "in.shl", HEADER + "ab", "",
         "shltool: in.shl holds 9 bytes, shorter than a screen file (a 7-byte header and 4,000 bytes)\n"},
        {"a drawing that is no file", "none.ans", "", "", "shltool: cannot read none.ans: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // none.ans is never written, so its case checks the message for a file that cannot be
        // opened.
        if (std::string(c.name) != "none.ans") WriteFile(c.name, c.input);
        ToolRun run = Shltool(std::string("screen ") + c.name + " out.shl" + c.options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.message);
        EXPECT_EQ(run.out, "");
        // A refused input must leave no out.shl behind; no earlier case in this loop writes one
        // either.
        EXPECT_FALSE(fs::exists("out.shl"));
    }
}

// A file far larger than its format can need is refused by its size before a byte is read:
// a gigabyte (sparse, so that it costs no disk) would otherwise take all memory.
TEST_F(ScreenTest, RefusesAHugeFileUnread) {
    const struct {
        const char* name;
        const char* format;
        const char* limit;
    } cases[] = {{"in.ans", "ANSI art", "4,194,304"},
                 {"in.bin", "binary text", "65,536"},
                 {"in.xb", "XBin", "65,536"},
                 {"in.txt", "screen source", "65,536"}};
    // The limits differ by format: 4,194,304 bytes for ANSI art and 65,536 for the other three.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(c.name, "");
        // resize_file extends the empty file to 1 << 30 bytes, 1,073,741,824, without writing
        // data. The error message must carry that size with thousands separators.
        fs::resize_file(c.name, uintmax_t{1} << 30);
        ToolRun run = Shltool(std::string("screen ") + c.name + " out.shl");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("shltool: ") + c.name + " holds 1,073,741,824 bytes: more than " + c.format +
                               " of the shell's screen can need (" + c.limit + ")\n");
        EXPECT_FALSE(fs::exists("out.shl"));
        // The huge file is removed before the next case creates another.
        fs::remove(c.name);
    }
}

// What the tool passed over or chose is noted, and the screen is written.
TEST_F(ScreenTest, NotesWhatItChose) {
    struct Noted {
        const char* what;
        const char* name;
        std::string input;
        // Empty when the tool chose nothing worth a note.
        std::string note;  // the whole of standard error
        Cells expected;
    };
    // The tail shared by every padding note; each case puts the drawing's own size in front of it.
    const std::string padded = "(columns x rows): padded to 80x25 with blank cells (light grey on black)\n";
    // Bright backgrounds become blink: ESC[5;44m with the iCE flag of SAUCE (flags 1) stores 0x97,
    // grey on blue with bit 7 set. With --strict the same input is refused in
    // RefusesWhatTheScreenCannotHold. In the compressed XBin, each run byte's low six bits hold
    // the count less one: 0x01 gives 2 cells, 0x42 gives 3, 0x81 gives 2 and 0xC3 gives 4. That
    // adds up to the header's width of 11. In the binary text cut inside a row, the trailing 0x1a
    // falls at an odd place and is dropped as the end-of-file byte, leaving 2 cells. File type 20
    // for binary text gives 20 * 2 = 40 columns.
    const Noted cases[] = {
        {"a smaller drawing is padded", "in.ans", "\x1b[44mAB", "shltool: note: in.ans: it is 80x1 " + padded,
         Cells().Put(1, 1, "AB", 0x17)},
        {"a SAUCE height counts as the drawing's", "in.ans", "AB" + AnsiSauce(80, 25), "", Cells().Put(1, 1, "AB", 0x07)},
        {"bright backgrounds become blink", "in.ans", "\x1b[5;44mA" + AnsiSauce(80, 25, 1),
         "shltool: note: in.ans: it uses bright backgrounds (iCE colours) in 1 cell, the first at row 1, column 1: "
         "the VGA runs with blink on, so they show as blinking text on the dark form of their background\n",
         Cells().Put(1, 1, "A", 0x97)},
        {"bright background codes too", "in.ans", "x\x1b[104mA" + AnsiSauce(80, 25),
         "shltool: note: in.ans: it uses bright backgrounds (iCE colours) in 1 cell, the first at row 1, column 2: "
         "the VGA runs with blink on, so they show as blinking text on the dark form of their background\n",
         Cells().Put(1, 1, "x", 0x07).Put(2, 1, "A", 0x97)},
        {"blink without iCE colours is blink", "in.ans", "\x1b[5;44mA" + AnsiSauce(80, 25), "",
         Cells().Put(1, 1, "A", 0x97)},
        {"the EGA's font", "in.ans", "A" + AnsiSauce(80, 25, 0, "IBM EGA"),
         "shltool: note: in.ans: it is drawn for the EGA font; the shell shows the same characters in the VGA's "
         "8x16 glyphs\n",
         Cells().Put(1, 1, "A", 0x07)},
        {"the VGA's 50-line font of code page 437", "in.ans", "A" + AnsiSauce(80, 25, 0, "IBM VGA50 437"),
         "shltool: note: in.ans: it is drawn for the VGA50 font; the shell shows the same characters in the VGA's "
         "8x16 glyphs\n",
         Cells().Put(1, 1, "A", 0x07)},
        {"the EGA's 43-line font", "in.ans", "A" + AnsiSauce(80, 25, 0, "IBM EGA43"),
         "shltool: note: in.ans: it is drawn for the EGA43 font; the shell shows the same characters in the VGA's "
         "8x16 glyphs\n",
         Cells().Put(1, 1, "A", 0x07)},
        {"the VGA's font named with its code page", "in.ans", "A" + AnsiSauce(80, 25, 0, "IBM VGA 437"), "",
         Cells().Put(1, 1, "A", 0x07)},
        {"unknown sequences", "in.ans", "\x1b[2zA\x1b[1;2yB" + AnsiSauce(80, 25),
         "shltool: note: in.ans: sequences the console does not know were passed over: ESC[z, ESC[y\n",
         Cells().Put(1, 1, "AB", 0x07)},
        {"binary text at a SAUCE width of 40", "in.bin",
         Repeat("a\x1e", 40) + Repeat("b\x4f", 40) + Sauce(5, 20, 0, 0, 0, "IBM VGA"),
         "shltool: note: in.bin: it is 40x2 " + padded,
         Cells().Put(1, 1, std::string(40, 'a'), 0x1E).Put(1, 2, std::string(40, 'b'), 0x4F)},
        {"binary text: the end-of-file byte before SAUCE, an attribute 0x1A kept", "in.bin",
         std::string(3998, '\x07') + "Z\x1a" + Sauce(5, 40, 0, 0, 0, ""), "",
         Cells().Fill(1, 1, 80, 25, '\x07', 0x07).Put(80, 25, "Z", 0x1A)},
        {"binary text cut inside a row", "in.bin", "a\x1e" "b\x1e" "\x1a", "shltool: note: in.bin: it is 80x1 " + padded,
         Cells().Put(1, 1, "ab", 0x1E)},
        {"XBin, compressed: each kind of run", "in.xb",
         // 2 plain cells; 3 cells of one character; 2 of one attribute; 4 of the same cell.
         std::string("XBIN\x1a\x0b\x00\x01\x00\x10\x04", 11) + "\x01" "a\x1e" "b\x2f" "\x42" "c\x11\x22\x33" +
             "\x81\x4e" "de" "\xc3" "f\x70",
         "shltool: note: in.xb: it is 11x1 " + padded,
         Cells().Put(1, 1, "a", 0x1E).Put(2, 1, "b", 0x2F).Put(3, 1, "c", 0x11).Put(4, 1, "c", 0x22).Put(5, 1, "c", 0x33)
             .Put(6, 1, "de", 0x4E).Put(8, 1, "ffff", 0x70)},
        {"XBin without blink: bright backgrounds", "in.xb",
         std::string("XBIN\x1a\x50\x00\x19\x00\x10\x08", 11) + Repeat(" \x07", 1999) + "q\xc7",
         "shltool: note: in.xb: it uses bright backgrounds (iCE colours) in 1 cell, the first at row 25, column 80: "
         "the VGA runs with blink on, so they show as blinking text on the dark form of their background\n",
         Cells().Put(80, 25, "q", 0xC7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string err;
        // The note is compared only after the cells, so both failures show when a case goes wrong.
        EXPECT_EQ(Difference(c.expected.bytes, Import(c.name, c.input, &err)), "");
        EXPECT_EQ(err, c.note);
    }
}

// The readable source, as the demo's screens are written: a good one, and each fault named by
// its line, or its row and column.
TEST_F(ScreenTest, ReadableSource) {
    auto source = [](const std::string& firstRow, const std::string& firstKeys, const std::string& extra) {
        std::string s = "# a comment\n[screen]\n" + firstRow + "\n";
        for (int y = 2; y <= 25; ++y) s += std::string(80, '.') + "\n";
        s += "\n[colours]\n" + firstKeys + "\n";
        for (int y = 2; y <= 25; ++y) s += std::string(80, 'a') + "\n";
        return s + "[keys]\na 1F\n\xce\xb2 4E\n" + extra;
    };
    // Two UTF-8 glyphs, 77 spaces and '#' make 80 characters, so a row is counted in characters,
    // not bytes.
    const std::string rowOne = "\xe2\x95\x94\xe2\x94\x80" + std::string(77, ' ') + "#";  // ╔─ ... #
    const std::string keysOne = "\xce\xb2" + std::string(79, 'a');                        // β a ...
    Cells expected;
    // Every colour key is 'a' (0x1F) except the first cell of row 1, keyed to 0x4E. The two box
    // glyphs are stored as their code page 437 bytes 0xC9 and 0xC4.
    expected.Fill(1, 1, 80, 25, '.', 0x1F).Fill(3, 1, 79, 1, ' ', 0x1F).Put(1, 1, "\xc9", 0x4E).Put(2, 1, "\xc4", 0x1F);
    expected.Put(80, 1, "#", 0x1F);
    EXPECT_EQ(Difference(expected.bytes, Import("in.txt", source(rowOne, keysOne, ""))), "");

    const struct {
        const char* what;
        std::string text;
        const char* message;
    } faults[] = {
        {"short row", source(std::string(79, ' '), keysOne, ""), "row 1, column 80: [screen] row shorter than 80 characters"},
        {"long row", source(std::string(81, ' '), keysOne, ""), "row 1 longer than 80 characters"},
        {"no code page 437 glyph", source("\xe2\x82\xac" + std::string(79, ' '), keysOne, ""),
         "row 1, column 1: character not in code page 437"},
        {"unknown key", source(rowOne, "z" + std::string(79, 'a'), ""), "row 1, column 1: colour key without an entry in [keys]"},
        {"a bad key line", source(rowOne, keysOne, "c zz\n"), "line 58: expected a key and two hex digits"},
        {"a section twice", source(rowOne, keysOne, "[screen]\n"), "line 58: [screen] appears twice"},
        {"text before any section", "stray\n" + source(rowOne, keysOne, ""), "line 1: text outside a section"},
        {"rows missing", "[screen]\n" + std::string(80, ' ') + "\n", "it needs 25 rows of [screen] and of [colours]"},
    };
    // Each fault writes bad.txt afresh and must leave no bad.shl.
    for (const auto& f : faults) {
        SCOPED_TRACE(f.what);
        WriteFile("bad.txt", f.text);
        ToolRun run = Shltool("screen bad.txt bad.shl");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("shltool: bad.txt: ") + f.message + "\n");
        EXPECT_FALSE(fs::exists("bad.shl"));
    }
}

// A screen written to each format and read back is the same screen, byte for byte: the demo's
// screens, random cells (every character a format can hold, every attribute), and a screen
// file stored packed.
TEST_F(ScreenTest, RoundTripsAreExact) {
    const std::string demo = std::string(TEXTSHELL_BINARY_DIR) + "/demo/";
    struct Screen {
        std::string name;
        std::string file;
    };
    std::vector<Screen> screens = {{"the demo's background", ReadFile(demo + "BKGND.SHL")},
                                   {"the demo's end screen", ReadFile(demo + "ENDSCN.SCN")}};
    // Tab, LF, CR, SUB and ESC are commands in ANSI art. With byte 0, which the screen source
    // cannot hold, they are kept out of the random cells so that every format can take them.
    const std::string ansiCommands("\x09\x0a\x0d\x1a\x1b", 5);
    for (unsigned seed = 1; seed <= 3; ++seed)
        screens.push_back({"random cells " + std::to_string(seed), HEADER + RandomCells(seed, ansiCommands + '\0')});
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        // ASSERT stops this screen at once if a demo file is not a plain 4,007-byte screen file.
        ASSERT_EQ(screen.file.size(), 4007u);
        WriteFile("SCREEN.SHL", screen.file);
        // Each format is written from SCREEN.SHL and read back into BACK.SHL, which every step
        // overwrites. Both runs must succeed without a note.
        for (const char* format : {"ans", "bin", "xb", "txt"}) {
            SCOPED_TRACE(format);
            const std::string drawing = std::string("drawing.") + format;
            ToolRun out = Shltool("screen SCREEN.SHL " + drawing);
            ASSERT_EQ(out.status, 0) << out.err;
            EXPECT_EQ(out.err, "");
            ToolRun back = Shltool("screen " + drawing + " BACK.SHL");
            ASSERT_EQ(back.status, 0) << back.err;
            EXPECT_EQ(back.err, "");
            // Only the cells are compared, through CellsOf, which also checks BACK.SHL's header
            // and size.
            EXPECT_EQ(Difference(CellsOf(screen.file), CellsOf(ReadFile("BACK.SHL"))), "");
        }
    }
    // Binary text and XBin hold every character, the ANSI art commands and byte 0 too.
    const std::string every = HEADER + RandomCells(7, "");
    WriteFile("EVERY.SHL", every);
    for (const char* format : {"bin", "xb"}) {
        SCOPED_TRACE(format);
        ASSERT_EQ(Shltool(std::string("screen EVERY.SHL every.") + format).status, 0);
        ASSERT_EQ(Shltool(std::string("screen every.") + format + " BACK.SHL").status, 0);
        // The whole file, header included, must come back identical.
        EXPECT_EQ(ReadFile("BACK.SHL"), every);
    }
    // A screen file stored as "CMP1" is read as the shell loads it.
    ASSERT_EQ(Shltool("pack EVERY.SHL PACKED.SHL").status, 0);
    ASSERT_EQ(Shltool("screen PACKED.SHL every.bin").status, 0);
    ASSERT_EQ(Shltool("screen every.bin BACK.SHL").status, 0);
    EXPECT_EQ(ReadFile("BACK.SHL"), every);
}

// The formats written say what they hold: SAUCE records an editor reads for the width, the
// VGA's 9-dot letters and font, and blink; the XBin header without font or palette.
TEST_F(ScreenTest, WrittenFilesDescribeThemselves) {
    // Cell (80, 25) gets 0x8C: blink set, bright red on black, so the written ANSI must end with
    // blink on.
    WriteFile("S.SHL", Cells().Put(1, 1, "Hi", 0x1E).Put(80, 25, "!", 0x8C).File());
    auto word = [](const std::string& b, size_t at) {
        // Reads a 16-bit little-endian word from two bytes, as SAUCE stores its numbers.
        return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8;
    };
    ASSERT_EQ(Shltool("screen S.SHL s.ans").status, 0);
    const std::string ans = ReadFile("s.ans");
    ASSERT_GT(ans.size(), 129u);
    const std::string sauce = ans.substr(ans.size() - 128);
    // Byte 129 from the end is the 0x1a that comes before the 128-byte record.
    EXPECT_EQ(ans[ans.size() - 129], '\x1a');
    EXPECT_EQ(sauce.substr(0, 7), "SAUCE00");
    EXPECT_EQ(sauce[94], 1);  // character art
    EXPECT_EQ(sauce[95], 1);  // ANSI
    EXPECT_EQ(word(sauce, 96), 80);
    EXPECT_EQ(word(sauce, 98), 25);
    EXPECT_EQ(sauce[105], 0x04);  // 9-dot letters, iCE colours off
    EXPECT_EQ(sauce.substr(106, 8), std::string("IBM VGA\0", 8));
    // The data size is a 32-bit value in bytes 90 to 93, built from two words. It must equal the
    // drawing's bytes, everything before the 0x1a.
    const size_t dataSize = word(sauce, 90) | static_cast<size_t>(word(sauce, 92)) << 16;
    EXPECT_EQ(dataSize, ans.size() - 129);
    // Colours set once per change, rows ended where their blanks begin, the last cell's blink.
    EXPECT_EQ(ans.substr(0, 18), "\x1b[0m\x1b[1;33;44mHi\r\n");
    // Row 25's 79 blanks are written out because a cell follows them. The last cell's 0x8C becomes
    // 1;5;31, then a reset and the 0x1a with no line end.
    EXPECT_NE(ans.find("\x1b[0m" + std::string(79, ' ') + "\x1b[1;5;31m!\x1b[0m\x1a"), std::string::npos);

    ASSERT_EQ(Shltool("screen S.SHL s.bin").status, 0);
    const std::string bin = ReadFile("s.bin");
    // 4,000 cell bytes, the 0x1a and the 128-byte record.
    ASSERT_EQ(bin.size(), 4000u + 129u);
    EXPECT_EQ(bin.substr(0, 4000), ReadFile("S.SHL").substr(7));
    EXPECT_EQ(bin[4000], '\x1a');
    EXPECT_EQ(bin.substr(4001, 7), "SAUCE00");
    EXPECT_EQ(bin[4001 + 94], 5);   // binary text
    EXPECT_EQ(bin[4001 + 95], 40);  // 80 columns, halved

    ASSERT_EQ(Shltool("screen S.SHL s.xb").status, 0);
    const std::string xb = ReadFile("s.xb");
    // Width 80, height 25, font height 16 and a flag byte of 0: no font, palette or compression,
    // so the cells follow the header byte for byte.
    EXPECT_EQ(xb.substr(0, 11), std::string("XBIN\x1a\x50\x00\x19\x00\x10\x00", 11));
    EXPECT_EQ(xb.substr(11), ReadFile("S.SHL").substr(7));
}

// A format that cannot hold a character of the screen refuses it with the places, and writes
// nothing; the formats that can hold it are named.
TEST_F(ScreenTest, RefusesCharactersAFormatCannotHold) {
    Cells cells;
    // Seven refused characters in all. Only the first five are listed in row order, and the two
    // tabs at row 7, columns 4 and 5, become "and 2 more".
    cells.Put(3, 2, "\x0a", 0x07).Put(80, 5, "\x1b", 0x1F).Put(1, 7, std::string("\x09\x0d\x1a\x09\x09", 5), 0x07);
    // Byte 0 is absent from the ANSI art message but refused by the screen source.
    cells.Put(7, 1, std::string(1, '\0'), 0x07);
    WriteFile("S.SHL", cells.File());
    ToolRun ans = Shltool("screen S.SHL s.ans");
    EXPECT_EQ(ans.status, 1);
    EXPECT_EQ(ans.err, "shltool: ANSI art cannot hold the screen of S.SHL: it has 0x0A at row 2, column 3, 0x1B at "
                       "row 5, column 80, 0x09 at row 7, column 1, 0x0D at row 7, column 2, 0x1A at row 7, column 3 "
                       "and 2 more, characters that are commands in ANSI art; write .BIN or .XB instead\n");
    EXPECT_FALSE(fs::exists("s.ans"));
    ToolRun txt = Shltool("screen S.SHL s.txt");
    EXPECT_EQ(txt.status, 1);
    EXPECT_EQ(txt.err, "shltool: the screen source cannot hold the screen of S.SHL: it has 0x00 at row 1, column 7, "
                       "a blank without a glyph of its own; write .BIN or .XB instead\n");
    EXPECT_FALSE(fs::exists("s.txt"));
}

TEST_F(ScreenTest, Usage) {
    // Too few arguments, too many, and an unknown option all exit with status 2 and the usage line
    // first.
    for (const char* args : {"screen", "screen a.ans", "screen a b c", "screen --bogus a.ans b.shl"}) {
        SCOPED_TRACE(args);
        ToolRun run = Shltool(args);
        EXPECT_EQ(run.status, 2);
        // rfind(..., 0) == 0 checks that standard error begins with the usage line.
        EXPECT_EQ(run.err.rfind("usage: shltool screen IN OUT [--strict]\n", 0), 0u) << run.err;
    }
    ToolRun help = Shltool("screen --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: shltool screen IN OUT [--strict]\n", 0), 0u);
    // An output that cannot be written.
    WriteFile("in.ans", "A");
    // The directory nodir does not exist, so the write fails. That exits with 2, the usage status,
    // not 1.
    ToolRun run = Shltool("screen in.ans nodir/out.shl");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot write nodir/out.shl"), std::string::npos) << run.err;
}

}  // namespace

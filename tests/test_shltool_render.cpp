// shltool render: the page it draws is the page the shell shows, cell for cell; the PNG is VGA
// text mode dot for dot; every bad input has its message and exit code.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "machine/cp437.h"
#include "machine/headless.h"
#include "png_read.h"
#include "resource/lzh_pack.h"
#include "shltool_run.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;

/// The VGA text palette, 0xRRGGBB: colour 6 is brown.
constexpr uint32_t VGA[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

/// A cell as a person sees it.
struct SeenCell {
    uint32_t glyph;  ///< the code point of its character's glyph
    int text;        ///< text colour 0..15
    int back;        ///< background 0..7
    bool blink;
    bool operator==(const SeenCell&) const = default;
};
using Seen = std::vector<SeenCell>;  // 25 rows of 80, row by row

SeenCell SeenAs(uint8_t character, uint8_t attribute) {
    return SeenCell{Cp437ToUnicode(character), attribute & 0x0F, (attribute >> 4) & 7, (attribute & 0x80) != 0};
}

/// The headless screen of the shell itself.
Seen ShellScreen() {
    Seen seen;
    for (int y = 1; y <= 25; ++y)
        for (int x = 1; x <= 80; ++x) seen.push_back(SeenAs(HeadlessChar(x, y), HeadlessAttr(x, y)));
    return seen;
}

int PaletteIndex(uint32_t rgb) {
    for (int i = 0; i < 16; ++i)
        if (VGA[i] == rgb) return i;
    ADD_FAILURE() << "colour " << std::hex << rgb << " is not in the VGA palette";
    return -1;
}

/// The screen as render --text writes it: each row's glyphs in UTF-8, blanks (spaces and NULs,
/// which the VGA shows alike) at its end left out.
std::string TextOf(const Seen& seen) {
    std::string out;
    for (int y = 0; y < 25; ++y) {
        int end = 80;
        while (end > 0 && (seen[y * 80 + end - 1].glyph == ' ' || seen[y * 80 + end - 1].glyph == Cp437ToUnicode(0))) --end;
        for (int x = 0; x < end; ++x) AppendUtf8(out, seen[y * 80 + x].glyph);
        out += '\n';
    }
    return out;
}

/// Reads render --ansi output back into cells: 24-bit colour SGR sequences and UTF-8 text.
Seen ReadAnsi(const std::string& text) {
    Seen seen;
    SeenCell state{' ', 7, 0, false};
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            EXPECT_EQ(seen.size() % 80, 0u) << "a row of other than 80 cells";
            ++i;
        } else if (text[i] == '\x1b') {
            EXPECT_EQ(text[i + 1], '[');
            size_t end = text.find('m', i);
            std::vector<int> params;
            std::string number;
            for (size_t k = i + 2; k <= end; ++k) {
                if (text[k] == ';' || text[k] == 'm') {
                    params.push_back(std::stoi(number));
                    number.clear();
                } else {
                    number += text[k];
                }
            }
            for (size_t k = 0; k < params.size(); ++k) {
                if (params[k] == 0) state = SeenCell{' ', 7, 0, false};
                else if (params[k] == 5) state.blink = true;
                else if (params[k] == 25) state.blink = false;
                else if ((params[k] == 38 || params[k] == 48) && k + 4 < params.size() && params[k + 1] == 2) {
                    const int rgb = params[k + 2] << 16 | params[k + 3] << 8 | params[k + 4];
                    const int colour = PaletteIndex(static_cast<uint32_t>(rgb));
                    (params[k] == 38 ? state.text : state.back) = colour;
                    k += 4;
                } else {
                    ADD_FAILURE() << "unexpected SGR parameter " << params[k];
                }
            }
            i = end + 1;
        } else {
            SeenCell cell = state;
            cell.glyph = NextUtf8(text, i);
            seen.push_back(cell);
        }
    }
    return seen;
}

/// Reads the pages of render --html output back into cells: spans of one colour class each.
std::vector<Seen> ReadHtml(const std::string& html) {
    std::vector<Seen> pages;
    const std::string open = "<pre class=\"screen\">";
    for (size_t at = html.find(open); at != std::string::npos; at = html.find(open, at)) {
        at += open.size();
        const size_t end = html.find("</pre>", at);
        Seen seen;
        while (at < end) {
            if (html[at] == '\n') {
                ++at;
                continue;
            }
            EXPECT_EQ(html.compare(at, 13, "<span class=\""), 0) << html.substr(at, 40);
            const size_t classEnd = html.find('"', at + 13);
            std::string classes = html.substr(at + 13, classEnd - at - 13) + " ";
            SeenCell state{' ', 0, 0, false};
            for (size_t c = 0; c < classes.size();) {
                size_t space = classes.find(' ', c);
                std::string one = classes.substr(c, space - c);
                if (one == "k") state.blink = true;
                else if (one[0] == 'f') state.text = std::stoi(one.substr(1));
                else if (one[0] == 'b') state.back = std::stoi(one.substr(1));
                c = space + 1;
            }
            const size_t textStart = classEnd + 2;
            const size_t textEnd = html.find("</span>", textStart);
            std::string text = html.substr(textStart, textEnd - textStart);
            for (auto [entity, plain] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
                for (size_t e = text.find(entity); e != std::string::npos; e = text.find(entity, e + 1))
                    text.replace(e, std::string(entity).size(), plain);
            for (size_t i = 0; i < text.size();) {
                SeenCell cell = state;
                cell.glyph = NextUtf8(text, i);
                seen.push_back(cell);
            }
            at = textEnd + 7;
        }
        pages.push_back(seen);
    }
    return pages;
}

std::string Describe(const SeenCell& c) {
    char text[48];
    std::snprintf(text, sizeof text, "U+%04X in %d on %d%s", c.glyph, c.text, c.back, c.blink ? ", blinking" : "");
    return text;
}

/// The first cell where two screens differ, for a readable failure.
std::string FirstDifference(const Seen& expected, const Seen& actual) {
    if (expected.size() != actual.size())
        return "sizes " + std::to_string(expected.size()) + " and " + std::to_string(actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        if (!(expected[i] == actual[i]))
            return "cell " + std::to_string(i % 80 + 1) + "," + std::to_string(i / 80 + 1) + ": " +
                   Describe(expected[i]) + " expected, " + Describe(actual[i]) + " rendered";
    return "";
}

std::string Packed(const std::string& bytes) {
    std::vector<uint8_t> container = LzhPackContainer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return std::string(container.begin(), container.end());
}

/// A background that uses every character and attribute byte, blink included.
std::string BusyBackground() {
    std::string bg = "BKGND\x1a\x00";
    bg.resize(7);
    for (int i = 0; i < 2000; ++i) {
        bg += static_cast<char>(i % 256);
        bg += static_cast<char>((i * 7 + i / 256) % 256);
    }
    return bg;
}

/// A resource set whose documents use colours, centring, tabs, positions, wrapping and pages.
void WriteRichSet() {
    WriteFile("BKGND.SHL", BusyBackground());
    WriteFile("MENU.SHL", "^CE^FGF^BG1 MAIN MENU \r\n^BG7^FG0\r\n^TB41. Quick start\r\n^TB42. Rules & <tips>\r\n"
                          "^TB43. More\r\n^EP\r\n");
    std::string paragraph = "A long paragraph that wraps";
    for (int n = 0; n < 12; ++n) paragraph += " over the window's right edge";
    WriteFile("INSTRUCT.SHL", "^CE^FGE^BG4 RULES \r\n^BG7^FG0\r\n" + paragraph + "\r\n\r\n^FG4Red^FG0 and black.\r\n"
                              "^EP\r\n^GX014^GY010Placed^TB5tabbed\r\nNext line\r\n^EP\r\nLast page, centred:\r\n"
                              "^CE^FG1 The end \r\n^EP\r\n");
    WriteFile("QUICK.SHL", "^FG2Just one page.\r\n^EP\r\n");
    WriteFile("PRODUCTS.SHL", Packed("Packed page one\r\n^EP\r\n^FG5Packed page two\r\n^EP\r\n"));
    WriteFile("ORDER.SHL", "Order^EP\r\n");
    WriteFile("NAME.SHL", "GAME");
}

/// The screen the shell shows after the keys, taken while it waits for the next one.
Seen ShellShows(const std::string& keys) {
    HeadlessReset();
    // The shell reads the files that render reads, from the headless PC's directory.
    MemoryDir files;
    PutDirectoryFiles(".");
    HeadlessScriptKeys(keys);
    RunEnd end = RunShell({});
    EXPECT_EQ(end.kind, RunEnd::KEYS_EXHAUSTED);
    return ShellScreen();
}

const std::string PGDN("\0Q", 2);  // an extended key: 0, then scan code 81

struct SameAsShell {
    const char* what;
    std::string keys;  // what the user presses in the shell
    const char* args;  // what render is asked
};

class RenderTest : public ::testing::Test {
protected:
    TempDir dir;
};

// The page that render draws, as ANSI text and as HTML, is the shell's own screen for that page.
TEST_F(RenderTest, DrawsThePageTheShellShows) {
    WriteRichSet();
    const SameAsShell cases[] = {
        {"the menu", "", "MENU.SHL"},
        {"first page", "2", "INSTRUCT.SHL"},
        {"second page", "2" + PGDN, "INSTRUCT.SHL --page 2"},
        {"last page", "2" + PGDN + PGDN, "INSTRUCT.SHL --page 3"},
        {"a document of one page", "1", "QUICK.SHL"},
        {"a packed document", "3" + PGDN, "PRODUCTS.SHL --page 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Seen shell = ShellShows(c.keys);
        ToolRun ansi = Shltool(std::string("render ") + c.args + " --ansi");
        ASSERT_EQ(ansi.status, 0) << ansi.err;
        EXPECT_EQ(ansi.err, "");
        EXPECT_EQ(FirstDifference(shell, ReadAnsi(ansi.out)), "");
        ToolRun html = Shltool(std::string("render ") + c.args + " --html page.html");
        ASSERT_EQ(html.status, 0) << html.err;
        std::vector<Seen> pages = ReadHtml(ReadFile("page.html"));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(FirstDifference(shell, pages[0]), "");
        ToolRun text = Shltool(std::string("render ") + c.args + " --text");
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(text.out, TextOf(shell));
    }
}

// The demo's instructions, page 2, stored packed: as the shell shows it.
TEST_F(RenderTest, DemoPageTwoAsTheShellShowsIt) {
    for (const auto& entry : fs::directory_iterator(std::string(TEXTSHELL_BINARY_DIR) + "/demo"))
        if (entry.path().extension() == ".SHL") fs::copy_file(entry.path(), entry.path().filename());
    const Seen shell = ShellShows("2" + PGDN);
    ToolRun ansi = Shltool("render INSTRUCT.SHL --page 2 --ansi");
    ASSERT_EQ(ansi.status, 0) << ansi.err;
    EXPECT_EQ(FirstDifference(shell, ReadAnsi(ansi.out)), "");
    EXPECT_NE(ansi.out.find("Page 2 of "), std::string::npos);
}

/// A glyph of the IBM VGA ROM font, as fonts-pc's Px_IBM_VGA8 (CC-BY-SA-4.0) draws it: 16 rows,
/// bit 7 the leftmost dot.
struct KnownGlyph {
    uint8_t character;
    uint8_t attribute;
    uint8_t rows[16];
};

// Six glyphs as the VGA draws them, one per cell of row 1, over the background.
const KnownGlyph KNOWN[] = {
    {'A', 0x1E, {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
    {0xC4, 0x06, {0, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},  // line drawing, brown
    {0xB1, 0x0F, {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}},
    {0x01, 0x70, {0x00, 0x00, 0x7E, 0x81, 0xA5, 0x81, 0x81, 0xBD, 0x99, 0x81, 0x81, 0x7E, 0x00, 0x00, 0x00, 0x00}},
    {0xDB, 0x8C, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0xDF, 0x2A, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

std::string GlyphBackground() {
    std::string bg = MakeBackground(' ', 0x07);
    for (size_t i = 0; i < std::size(KNOWN); ++i) {
        bg[7 + i * 2] = static_cast<char>(KNOWN[i].character);
        bg[7 + i * 2 + 1] = static_cast<char>(KNOWN[i].attribute);
    }
    return bg;
}

// The PNG decodes to VGA text mode: 9-dot or 8-dot cells of 16 lines, each glyph dot for dot,
// the ninth dot repeating the eighth only for line drawing, brown and blinking text shown.
TEST_F(RenderTest, PngIsVgaTextModeDotForDot) {
    WriteFile("BG.SHL", GlyphBackground());
    WriteFile("PAGE.SHL", "^EP\r\n");  // nothing but the press-any-key footer
    for (int cellWidth : {9, 8}) {
        SCOPED_TRACE(cellWidth);
        const std::string args = cellWidth == 9 ? "" : " --cell-width 8";
        ToolRun run = Shltool("render PAGE.SHL --background BG.SHL --png page.png" + args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        Picture png = ReadPng("page.png");
        ASSERT_EQ(png.width, 80 * cellWidth);
        ASSERT_EQ(png.height, 400);
        for (size_t g = 0; g < std::size(KNOWN); ++g) {
            const KnownGlyph& k = KNOWN[g];
            SCOPED_TRACE(static_cast<int>(k.character));
            const uint32_t text = VGA[k.attribute & 0x0F], back = VGA[(k.attribute >> 4) & 7];
            const bool ninthRepeats = k.character >= 0xC0 && k.character <= 0xDF;
            for (int line = 0; line < 16; ++line)
                for (int dot = 0; dot < cellWidth; ++dot) {
                    const bool set = dot < 8 ? (k.rows[line] & (0x80 >> dot)) != 0 : ninthRepeats && (k.rows[line] & 1);
                    ASSERT_EQ(png.At(static_cast<int>(g) * cellWidth + dot, line), set ? text : back)
                        << "dot " << dot << " of line " << line;
                }
        }
        // The footer: red from column 27 of row 25, white letters on it; the grey background.
        EXPECT_EQ(png.At(26 * cellWidth, 24 * 16), 0xAA0000u);
        EXPECT_EQ(png.At(26 * cellWidth - 1, 24 * 16), 0x000000u);
        bool white = false;
        for (int x = 27 * cellWidth; x < 28 * cellWidth; ++x)
            for (int y = 24 * 16; y < 25 * 16; ++y) white = white || png.At(x, y) == 0xFFFFFFu;
        EXPECT_TRUE(white) << "the P of the footer";
    }
}

// A screen file is shown alone, as the shell paints it: known by its name (BKGND.SHL, a .SCN
// file), by the screen file's header, or when asked for with --screen.
TEST_F(RenderTest, ShowsAScreenFileAlone) {
    const std::string busy = BusyBackground();  // a header that is not the screen file's
    Seen cells;
    for (size_t i = 7; i + 1 < busy.size(); i += 2)
        cells.push_back(SeenAs(static_cast<uint8_t>(busy[i]), static_cast<uint8_t>(busy[i + 1])));
    WriteFile("BKGND.SHL", busy);
    WriteFile("END.SCN", busy);
    WriteFile("picture.dat", std::string("SCREEN\x1a") + busy.substr(7));
    WriteFile("other.dat", busy);
    for (const char* file : {"BKGND.SHL", "END.SCN", "picture.dat", "other.dat --screen"}) {
        SCOPED_TRACE(file);
        ToolRun ansi = Shltool(std::string("render ") + file + " --ansi");
        ASSERT_EQ(ansi.status, 0) << ansi.err;
        EXPECT_EQ(ansi.err, "");
        EXPECT_EQ(FirstDifference(cells, ReadAnsi(ansi.out)), "");
        ToolRun html = Shltool(std::string("render ") + file + " --html screen.html");
        ASSERT_EQ(html.status, 0) << html.err;
        const std::string page = ReadFile("screen.html");
        std::vector<Seen> pages = ReadHtml(page);
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(FirstDifference(cells, pages[0]), "");
        EXPECT_EQ(page.find(", page 1"), std::string::npos);  // a screen, not a page of a document
    }
    // The PNG: the glyphs dot for dot where the screen has them.
    WriteFile("GLYPHS.SCN", GlyphBackground());
    ToolRun png = Shltool("render GLYPHS.SCN --png glyphs.png");
    ASSERT_EQ(png.status, 0) << png.err;
    const Picture picture = ReadPng("glyphs.png");
    ASSERT_EQ(picture.width, 720);
    ASSERT_EQ(picture.height, 400);
    const KnownGlyph& a = KNOWN[0];
    for (int line = 0; line < 16; ++line)
        for (int dot = 0; dot < 9; ++dot)
            EXPECT_EQ(picture.At(dot, line), dot < 8 && (a.rows[line] & (0x80 >> dot)) ? VGA[a.attribute & 0x0F]
                                                                                        : VGA[a.attribute >> 4]);

    // What only a document has is refused; a file too short for a screen is named.
    ToolRun page = Shltool("render BKGND.SHL --page 2 --ansi");
    EXPECT_EQ(page.status, 2);
    EXPECT_EQ(page.err.rfind("shltool: BKGND.SHL is a screen file: --page, --all, --mode and --background are for "
                             "documents\n", 0), 0u) << page.err;
    WriteFile("SHORT.SCN", busy.substr(0, 100));
    ToolRun shortFile = Shltool("render SHORT.SCN --ansi");
    EXPECT_EQ(shortFile.status, 1);
    EXPECT_EQ(shortFile.err, "shltool: SHORT.SCN holds 100 bytes, shorter than a screen file (a 7-byte header and "
                             "4,000 bytes)\n");
    EXPECT_EQ(shortFile.out, "");
}

// libpng and FreeType are loaded only when a PNG is made: every other command starts without
// them (the dynamic loader names each library it starts under LD_DEBUG=libs).
TEST_F(RenderTest, OnlyPngOutputLoadsTheImageLibraries) {
    WriteFile("BG.SHL", GlyphBackground());
    WriteFile("PAGE.SHL", "Text\r\n^EP\r\n");
    struct Case {
        const char* args;
        bool loads;
    } const cases[] = {
        {"info PAGE.SHL", false},
        {"pack PAGE.SHL PACKED.SHL", false},
        {"unpack PACKED.SHL BACK.SHL", false},
        {"render PAGE.SHL --background BG.SHL --ansi", false},
        {"render PAGE.SHL --background BG.SHL --html page.html", false},
        {"render PAGE.SHL --background BG.SHL --png page.png", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun run = Shltool(c.args, "LD_DEBUG=libs");
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_NE(run.err.find("calling init"), std::string::npos) << "the dynamic loader said nothing";
        EXPECT_EQ(run.err.find("libpng") != std::string::npos, c.loads);
        EXPECT_EQ(run.err.find("libfreetype") != std::string::npos, c.loads);
    }
}

TEST_F(RenderTest, AllPagesAtOnce) {
    WriteRichSet();
    fs::create_directory("out");
    ToolRun png = Shltool("render INSTRUCT.SHL --all --png out/p.png");
    ASSERT_EQ(png.status, 0) << png.err;
    EXPECT_FALSE(fs::exists("out/p.png"));
    for (int page = 1; page <= 3; ++page) {
        Picture picture = ReadPng("out/p-" + std::to_string(page) + ".png");
        EXPECT_EQ(picture.width, 720);
        EXPECT_EQ(picture.height, 400);
    }
    EXPECT_FALSE(fs::exists("out/p-4.png"));
    EXPECT_NE(ReadFile("out/p-1.png"), ReadFile("out/p-2.png"));

    ToolRun ansi = Shltool("render INSTRUCT.SHL --all --ansi");
    ASSERT_EQ(ansi.status, 0) << ansi.err;
    for (int page = 1; page <= 3; ++page) {
        const std::string head = "INSTRUCT.SHL, page " + std::to_string(page) + " of 3\n";
        const size_t at = ansi.out.find(head);
        ASSERT_NE(at, std::string::npos) << head;
        const size_t next = ansi.out.find("INSTRUCT.SHL, page", at + head.size());
        const size_t start = at + head.size();
        Seen seen = ReadAnsi(ansi.out.substr(start, next == std::string::npos ? next : next - start));
        EXPECT_EQ(seen.size(), 2000u);
    }

    ToolRun html = Shltool("render INSTRUCT.SHL --all --html all.html");
    ASSERT_EQ(html.status, 0) << html.err;
    const std::string page = ReadFile("all.html");
    EXPECT_EQ(ReadHtml(page).size(), 3u);
    for (const char* heading : {"INSTRUCT.SHL, page 1 of 3", "INSTRUCT.SHL, page 3 of 3"})
        EXPECT_NE(page.find(heading), std::string::npos) << heading;
    // Self-contained: nothing fetched from elsewhere.
    for (const char* outside : {"http", "src=", "<link", "<script", "url("})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
}

TEST_F(RenderTest, ModesAndDefaults) {
    WriteRichSet();
    // The file's own mode by default; --mode shows a menu as a document and the other way round.
    struct Case {
        const char* args;
        int column;          // where the footer's text starts on row 25
        const char* footer;  // the footer's text
    } cases[] = {
        {"MENU.SHL", 6, "Press number to select "},
        {"menu.shl", 6, "Press number to select "},
        {"menu.shl --mode read", 28, "Press any key to continue."},
        {"INSTRUCT.SHL --mode menu", 6, "Press number to select "},
        {"INSTRUCT.SHL --mode read", 6, "ARROWS & PAGE keys"},
        {"INSTRUCT.SHL", 6, "ARROWS & PAGE keys"},
    };
    fs::copy_file("MENU.SHL", "menu.shl");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        ToolRun run = Shltool(std::string("render ") + c.args + " --ansi");
        ASSERT_EQ(run.status, 0) << run.err;
        Seen seen = ReadAnsi(run.out);
        ASSERT_EQ(seen.size(), 2000u);
        std::string row;
        for (size_t i = 0; i < std::strlen(c.footer); ++i)
            row += static_cast<char>(seen[24 * 80 + static_cast<size_t>(c.column - 1) + i].glyph);
        EXPECT_EQ(row, c.footer);
    }
}

TEST_F(RenderTest, NotesWhatTheShellWouldNotShowAsAsked) {
    fs::create_directory("alone");
    WriteFile("alone/QUICK.SHL", "Quick^EP\r\n");
    WriteFile("NOEP.SHL", "No page end\r\n");
    WriteFile("BKGND.SHL", MakeBackground());

    // Without a background beside it: a blank screen, light grey on black.
    ToolRun blank = Shltool("render alone/QUICK.SHL --ansi");
    EXPECT_EQ(blank.status, 0);
    EXPECT_EQ(blank.err, "shltool: note: no BKGND.SHL beside alone/QUICK.SHL: the page is drawn on a blank screen "
                         "(--background names one)\n");
    Seen seen = ReadAnsi(blank.out);
    ASSERT_EQ(seen.size(), 2000u);
    EXPECT_EQ(seen[0], SeenAs(' ', 0x07));
    EXPECT_EQ(seen[2 * 80 + 5], SeenAs('Q', 0x70));
    EXPECT_EQ(seen[24 * 80 + 27], SeenAs('P', 0x4F));

    // A document without a page end: the shell leaves it at once; it is drawn all the same.
    ToolRun noPageEnd = Shltool("render NOEP.SHL --ansi");
    EXPECT_EQ(noPageEnd.status, 0);
    EXPECT_EQ(noPageEnd.err, "shltool: note: NOEP.SHL: page 1: the shell does not wait on this page but leaves it "
                             "at once (it stops at ^XX or has no ^EP)\n");
    seen = ReadAnsi(noPageEnd.out);
    ASSERT_EQ(seen.size(), 2000u);
    EXPECT_EQ(seen[2 * 80 + 5], SeenAs('N', 0x70));
}

struct Refusal {
    const char* what;
    const char* args;
    int status;
    std::string err;  // the first line of standard error
    const char* env = "";
};

TEST_F(RenderTest, RefusalsAndTheirExitCodes) {
    WriteRichSet();
    WriteFile("COMP.SHL", std::string("COMP\x05\0\0\0abc", 11));
    WriteFile("EMPTY.SHL", "");
    WriteFile("SHORT.SHL", MakeBackground().substr(0, 4006));
    std::string forty;
    for (int n = 1; n <= 40; ++n) forty += "Page^EP\r\n";
    WriteFile("FORTY.SHL", forty);
    WriteFile("STOPS.SHL", "One^XX\r\n^EP\r\nTwo\r\n^EP\r\n");
    const std::string usage = "shltool: give exactly one of --png OUT, --ansi, --text and --html OUT";
    const Refusal cases[] = {
        {"no document", "render --ansi", 2, "shltool: no document given"},
        {"no output", "render QUICK.SHL", 2, usage},
        {"two outputs", "render QUICK.SHL --ansi --html x.html", 2, usage},
        {"text and ansi", "render QUICK.SHL --text --ansi", 2, usage},
        {"two documents", "render QUICK.SHL MENU.SHL --ansi", 2,
         "shltool: one document at a time: QUICK.SHL and MENU.SHL"},
        {"page 0", "render QUICK.SHL --page 0 --ansi", 2, "shltool: --page takes a page number from 1, not '0'"},
        {"page in words", "render QUICK.SHL --page two --ansi", 2,
         "shltool: --page takes a page number from 1, not 'two'"},
        {"page and all", "render QUICK.SHL --page 1 --all --ansi", 2, "shltool: --page and --all cannot go together"},
        {"unknown mode", "render QUICK.SHL --mode print --ansi", 2,
         "shltool: --mode takes menu or read, not 'print'"},
        {"unknown option", "render QUICK.SHL --colour --ansi", 2, "shltool: unknown option --colour"},
        {"option without its value", "render QUICK.SHL --png", 2, "shltool: --png needs a value"},
        {"cell width for text", "render QUICK.SHL --ansi --cell-width 8", 2, "shltool: --cell-width is for --png"},
        {"cell width of 10", "render QUICK.SHL --png x.png --cell-width 10", 2,
         "shltool: --cell-width takes 9 or 8, not '10'"},
        {"page past the end", "render INSTRUCT.SHL --page 4 --ansi", 2,
         "shltool: INSTRUCT.SHL shows 3 pages: there is no page 4"},
        {"menu's second page", "render MENU.SHL --page 2 --ansi", 2,
         "shltool: MENU.SHL shows 1 page as the menu: there is no page 2"},
        {"missing document", "render NONE.SHL --ansi", 1,
         "shltool: NONE.SHL: missing: the shell stops with \"SHELL ERROR : Can't load file NONE.SHL.\""},
        {"empty document", "render EMPTY.SHL --ansi", 1,
         "shltool: EMPTY.SHL: the shell stops loading it with \"Can't get memory!\""},
        {"COMP document", "render COMP.SHL --ansi", 1,
         "shltool: COMP.SHL: the shell stops loading it with \"BLoad() - Unrecognized/Supported compression\""},
        {"short background", "render QUICK.SHL --background SHORT.SHL --ansi", 1,
         "shltool: SHORT.SHL holds 4,006 bytes, shorter than a full screen (a 7-byte header and 4,000 bytes)"},
        {"missing background", "render QUICK.SHL --background NONE.SHL --ansi", 1,
         "shltool: NONE.SHL: missing: the shell stops with \"SHELL ERROR : Can't load file NONE.SHL.\""},
        {"40 page ends", "render FORTY.SHL --ansi", 1,
         "shltool: FORTY.SHL: the shell stops preparing it with \"SHELL ERROR : Too many TextPresenter() pages. "
         "--> 40\""},
        {"page behind ^XX", "render STOPS.SHL --page 2 --ansi", 1,
         "shltool: STOPS.SHL: page 2 is never shown: the text stops at ^XX before it"},
        {"font missing", "render QUICK.SHL --png x.png", 2,
         "shltool: cannot read the VGA font /nonexistent/font.ttf: install the Debian package fonts-pc, or name "
         "the font file in SHLTOOL_VGA_FONT",
         "SHLTOOL_VGA_FONT=/nonexistent/font.ttf"},
        {"output not writable", "render QUICK.SHL --png nowhere/x.png", 2,
         "shltool: cannot write nowhere/x.png: No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ToolRun run = Shltool(c.args, c.env);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_FALSE(fs::exists("x.png") || fs::exists("x.html"));
    }
}

}  // namespace

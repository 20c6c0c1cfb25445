// A screen as ANSI text for a terminal and as a self-contained HTML page.
#include <cstdio>

#include "machine/cp437.h"
#include "machine/terminal/frame.h"
#include "machine/terminal/glyphs.h"
#include "screen_output.h"

namespace {

// Each cell takes two bytes, its character then its attribute, in rows of SCREEN_COLS. These
// helpers take 0-based x and y, while the functions below take 1-based columns and rows and
// subtract 1 before calling them.
uint8_t CharAt(const ScreenImage& screen, int x, int y) { return screen.cells[(y * SCREEN_COLS + x) * 2]; }
uint8_t AttrAt(const ScreenImage& screen, int x, int y) { return screen.cells[(y * SCREEN_COLS + x) * 2 + 1]; }

/// The classes that colour a run of cells of one attribute.
std::string Classes(uint8_t attribute) {
    // The low nibble gives the text colour (0–15), bits 4–6 the background (0–7), and bit 7 adds
    // "k" for blinking. For example, 0x9E gives "f14 b1 k".
    std::string classes = "f";
    classes += std::to_string(attribute & 0x0F);
    classes += " b";
    classes += std::to_string((attribute >> 4) & 0x07);
    if (attribute & 0x80) classes += " k";
    return classes;
}

}  // namespace

std::string HtmlColour(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06X", rgb);
    return text;
}

// The range from first to last is 1-based and inclusive. The loop drops trailing spaces and NUL
// characters and returns the last column that holds anything else, or first - 1 when the whole
// range is blank (first 1 on an empty row gives 0).
int ScreenRowEnd(const ScreenImage& screen, int y, int first, int last) {
    while (last >= first) {
        const uint8_t c = CharAt(screen, last - 1, y - 1);
        if (c != ' ' && c != 0) break;
        --last;
    }
    return last;
}

void AppendHtmlEscaped(std::string& out, const std::string& text) {
    // The escaping works byte by byte. UTF-8 continuation bytes never equal these ASCII
    // characters, so multibyte glyphs pass through unchanged.
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
}

std::string HtmlEscaped(const std::string& text) {
    std::string out;
    AppendHtmlEscaped(out, text);
    return out;
}

std::string ScreenRowText(const ScreenImage& screen, int y, int first, int last) {
    std::string out;
    last = ScreenRowEnd(screen, y, first, last);
    // Each code page 437 byte is written as the UTF-8 form of its Unicode glyph. A blank row gives
    // an empty string.
    for (int x = first; x <= last; ++x) AppendUtf8(out, Cp437ToUnicode(CharAt(screen, x - 1, y - 1)));
    return out;
}

std::string ScreenText(const ScreenImage& screen) {
    std::string out;
    // Every row gets its "\n", even a blank one, so the text always has SCREEN_ROWS lines.
    for (int y = 1; y <= SCREEN_ROWS; ++y) out += ScreenRowText(screen, y, 1, SCREEN_COLS) + "\n";
    return out;
}

// Neighbouring cells with the same attribute share one span. Attributes 07 07 1F give two spans,
// of two cells and one. Unlike ScreenRowText, trailing blanks are kept, so their background
// colours still show.
std::string ScreenRowHtml(const ScreenImage& screen, int y, int first, int last) {
    std::string out;
    int x = first;
    while (x <= last) {
        const uint8_t attribute = AttrAt(screen, x - 1, y - 1);
        std::string run;
        // This loop advances x itself, so the outer loop resumes at the first cell with a new
        // attribute. A run always holds at least its first cell.
        for (; x <= last && AttrAt(screen, x - 1, y - 1) == attribute; ++x)
            AppendUtf8(run, Cp437ToUnicode(CharAt(screen, x - 1, y - 1)));
        out += "<span class=\"" + Classes(attribute) + "\">";
        AppendHtmlEscaped(out, run);
        out += "</span>";
    }
    return out;
}

std::string HtmlColourRules(const std::string& scope) {
    std::string out;
    // There are 16 text colours but only 8 backgrounds, matching Classes, which keeps just three
    // bits for the background. Scope is prepended to each selector.
    for (int c = 0; c < 16; ++c) out += scope + ".f" + std::to_string(c) + " { color: " + HtmlColour(VGA_PALETTE[c]) + "; }\n";
    for (int c = 0; c < 8; ++c) out += scope + ".b" + std::to_string(c) + " { background: " + HtmlColour(VGA_PALETTE[c]) + "; }\n";
    return out;
}

std::string ScreenAnsi(const ScreenImage& screen) {
    // The terminal binding's own colour and glyph output, so the text looks as the shell's does.
    const FrameStyle style{COLOURS_24BIT, true, false};
    std::string out;
    for (int y = 0; y < SCREEN_ROWS; ++y) {
        // Starting at -1 forces RenderAttribute at each row's first cell, since no attribute byte
        // equals -1.
        int shown = -1;
        for (int x = 0; x < SCREEN_COLS; ++x) {
            const uint8_t attribute = AttrAt(screen, x, y);
            if (attribute != shown) RenderAttribute(shown, attribute, style, out);
            shown = attribute;
            AppendGlyph(out, CharAt(screen, x, y), true);
        }
        // The reset at each row's end keeps colours from running into the line break. It also
        // pairs with shown = -1 so that each row starts afresh.
        out += "\x1b[0m\n";
    }
    return out;
}

std::string ScreenHtml(const std::string& title, const std::vector<RenderedPage>& pages) {
    std::string out =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>";
    AppendHtmlEscaped(out, title);
    out += "</title>\n<style>\n"
           "body { background: #202020; color: #C0C0C0; font-family: sans-serif; }\n"
           "h2 { font-size: 1em; font-weight: normal; margin: 1.5em 0 0.5em; }\n"
           "pre.screen { display: inline-block; margin: 0; padding: 0; font-size: 16px; line-height: 16px;\n"
           "  font-family: \"Px IBM VGA8\", \"Px437 IBM VGA8\", \"DejaVu Sans Mono\", monospace; }\n"
           ".k { animation: blink 0.53s step-end infinite; }\n"
           "@keyframes blink { 50% { color: transparent; } }\n";
    out += HtmlColourRules("");
    out += "</style>\n</head>\n<body>\n";
    for (const auto& page : pages) {
        out += "<h2>";
        // A page count of 0 marks a lone, unnumbered screen, so its heading is just the title.
        AppendHtmlEscaped(out, page.pages == 0 ? title
                                           : title + ", page " + std::to_string(page.page) + " of " +
                                                 std::to_string(page.pages));
        out += "</h2>\n<pre class=\"screen\">";
        for (int y = 1; y <= SCREEN_ROWS; ++y) out += ScreenRowHtml(page.screen, y, 1, SCREEN_COLS) + "\n";
        out += "</pre>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

// Documents between UTF-8 and code page 437.
#include "document_text.h"

#include <cstdio>

#include "machine/cp437.h"

namespace {

constexpr char CR = '\r', LF = '\n';
constexpr uint32_t TAB = 0x09;
constexpr char BYTE_ORDER_MARK_UTF8[] = "\xEF\xBB\xBF";
constexpr uint32_t LINE_FEED_GLYPH = 0x25D9;  // the glyph of byte 0x0A, always a line end in a document

std::string CodePoint(uint32_t cp) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", cp);
    std::string named = text;
    // The character itself, unless it is a control character that would not show.
    if (cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0)) {
        named += " '";
        AppendUtf8(named, cp);
        named += "'";
    }
    return named;
}

/// Reads the character at i, moving i past it; false when the bytes there are not UTF-8
/// (only the shortest form of a code point is), and then i is past the first of them.
bool NextCharacter(const std::string& utf8, size_t& i, uint32_t& cp) {
    const size_t start = i;
    cp = NextUtf8(utf8, i);
    std::string again;
    AppendUtf8(again, cp);
    if (utf8.compare(start, i - start, again) == 0 && !(cp >= 0xD800 && cp <= 0xDFFF) && cp <= 0x10FFFF) return true;
    i = start + 1;
    return false;
}

}  // namespace

bool IsUtf8(const std::string& text) {
    uint32_t cp;
    for (size_t i = 0; i < text.size();)
        if (!NextCharacter(text, i, cp)) return false;
    return true;
}

bool DocumentFromUtf8(const std::string& utf8, std::string& out, std::vector<TextPlace>& problems) {
    out.clear();
    problems.clear();
    size_t i = utf8.compare(0, 3, BYTE_ORDER_MARK_UTF8) == 0 ? 3 : 0;
    int line = 1, column = 1;
    while (i < utf8.size()) {
        const size_t start = i;
        uint32_t cp;
        if (!NextCharacter(utf8, i, cp)) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<uint8_t>(utf8[start]));
            problems.push_back({line, column, std::string("byte ") + byte + " is not UTF-8: save the file as UTF-8",
                                true});
            ++column;
            continue;
        }
        if (cp == '\r' || cp == '\n') {
            // CR LF, LF and CR alone each end a line.
            if (cp == '\r' && i < utf8.size() && utf8[i] == LF) ++i;
            out += CR;
            out += LF;
            ++line;
            column = 1;
            continue;
        }
        const int byte = cp == 0 ? 0 : UnicodeToCp437(cp);
        if (cp == LINE_FEED_GLYPH) {
            problems.push_back({line, column, CodePoint(cp) + " is byte 0x0A, which the shell reads as a line end: "
                                                              "a document cannot show it"});
        } else if (byte < 0) {
            problems.push_back({line, column, CodePoint(cp) + (cp == TAB ? " (a tab)" : "") +
                                                  " has no code page 437 form" +
                                                  (cp == TAB ? ": use spaces, or ^TB to move right" : "")});
        } else {
            out += static_cast<char>(byte);
        }
        ++column;
    }
    return problems.empty();
}

std::string DocumentToUtf8(const std::string& document, std::vector<TextPlace>& notes) {
    std::string out;
    notes.clear();
    int line = 1;
    for (size_t i = 0; i < document.size(); ++i) {
        const char c = document[i];
        if (c == CR && i + 1 < document.size() && document[i + 1] == LF) {
            out += LF;
            ++i;
            ++line;
        } else if (c == LF) {
            notes.push_back({line, 0, "ends in LF alone; converted back, it ends in CR LF, which the shell reads "
                                      "with a space before the line end"});
            out += LF;
            ++line;
        } else if (c == 0) {
            out += '\0';
        } else {
            AppendUtf8(out, Cp437ToUnicode(static_cast<uint8_t>(c)));
        }
    }
    return out;
}

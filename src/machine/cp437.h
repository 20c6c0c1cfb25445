// Code page 437: the PC's character set, and its Unicode equivalents.
#pragma once

#include <cstdint>
#include <string>

/// The Unicode code point that shows the glyph of a code page 437 byte. The control range
/// has glyphs too (1 is a smiling face); 0 and 255 show as blanks.
uint32_t Cp437ToUnicode(uint8_t byte);
/// The code page 437 byte whose glyph a code point shows, or -1 when there is none.
int UnicodeToCp437(uint32_t codePoint);
/// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, uint32_t codePoint);
/// Decodes one UTF-8 sequence at text[i], advancing i; malformed bytes give U+FFFD.
uint32_t NextUtf8(const std::string& text, size_t& i);

// What the terminal is sent for a character of code page 437.
#pragma once

#include <cstdint>
#include <string>

/// Appends the character as the terminal shows it: its Unicode glyph in UTF-8 when utf8 is
/// set, otherwise a printable ASCII stand-in (box drawing as + - |, shades and blocks as #,
/// accented letters as their base letter).
void AppendGlyph(std::string& out, uint8_t character, bool utf8);

/// The ASCII stand-in of a code page 437 character (itself for 32..126).
char AsciiStandIn(uint8_t character);

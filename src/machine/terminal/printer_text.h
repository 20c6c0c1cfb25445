// The printer bytes as the print service's plain-text filter reads them.
#pragma once

#include <cstdint>
#include <string>

/// The code page 437 bytes as UTF-8 text: the upper half (accented letters, box drawing,
/// shades) becomes the characters it shows; the lower half, CR, LF and form feed included,
/// passes unchanged, since a printer takes those bytes as text and controls, not as glyphs.
std::string PrinterTextUtf8(const uint8_t* bytes, int count);

// Code page 437 to UTF-8 for the print service.
#include "machine/terminal/printer_text.h"

#include "machine/cp437.h"

std::string PrinterTextUtf8(const uint8_t* bytes, int count) {
    std::string text;
    // Reserves one byte per input byte, the least the text can take; a negative count reserves
    // nothing, and the loop then never runs.
    text.reserve(static_cast<size_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) {
        // Bytes below 0x80 are already their own UTF-8 and pass as they are; the upper half goes
        // through Cp437ToUnicode first.
        if (bytes[i] < 0x80)
            text += static_cast<char>(bytes[i]);
        else
            AppendUtf8(text, Cp437ToUnicode(bytes[i]));
    }
    return text;
}

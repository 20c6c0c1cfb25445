// Characters of code page 437 as the terminal is sent them.
#include "machine/terminal/glyphs.h"

#include "machine/cp437.h"

namespace {

// Stand-ins for the bytes outside 32..126, sixteen to a line: 0x00, 0x10, then 0x7F alone,
// then 0x80 to 0xFF. Each is the nearest printable ASCII shape; the shades and the full and
// half blocks each get their own, so that pictures drawn with them stay readable.
constexpr char LOW[33] = " oo******oooodd*"   // 00: blank, faces, suits, bullets, notes, sun
                         "><|!PS-|^v><L-^v";  // 10: pointers, arrows, pilcrow, section
constexpr char DEL_STAND_IN = '^';            // 7F: the house
constexpr char HIGH[129] = "CueaaaaceeeiiiAA"  // 80: accented letters
                           "EaAooouuyOUcLYPf"  // 90: accented letters, currency
                           "aiounNao?--%%!<>"  // A0: accented letters, fractions, guillemets
                           ".:%|++++++|+++++"  // B0: light, medium, dark shade; box drawing
                           "++++-++++++++-++"  // C0: box drawing
                           "+++++++++++#_[]\""  // D0: box drawing; full, lower, left, right, upper block
                           "aBGpSsutFOOd8fen"  // E0: Greek letters and mathematics
                           "=+><()/~o..vn2# "; // F0: mathematics, square, no-break space

}  // namespace

char AsciiStandIn(uint8_t c) {
    if (c < 32) return LOW[c];
    if (c < 127) return static_cast<char>(c);
    if (c == 127) return DEL_STAND_IN;
    return HIGH[c - 128];
}

void AppendGlyph(std::string& out, uint8_t c, bool utf8) {
    if (!utf8) {
        out += AsciiStandIn(c);
    } else if (c >= 32 && c < 127) {
        out += static_cast<char>(c);
    } else {
        AppendUtf8(out, Cp437ToUnicode(c));
    }
}

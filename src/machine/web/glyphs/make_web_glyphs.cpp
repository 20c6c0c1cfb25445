// make_web_glyphs FONT OUT: writes the page's glyph table (WEB_GLYPHS) as C++ source, each
// glyph in 9-dot cells exactly as shltool render --png draws it.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "machine/web/web_glyphs.h"
#include "vga_font.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_web_glyphs FONT OUT\n";
        return 2;
    }
    VgaFont font;
    std::string error;
    if (!LoadVgaFont(argv[1], font, error)) {
        std::cerr << "make_web_glyphs: " << error << "\n";
        return 1;
    }
    static_assert(WEB_GLYPH_LINES == GLYPH_HEIGHT);
    std::string out =
        "// Made by make_web_glyphs from the VGA font: do not edit.\n"
        "#include \"machine/web/web_glyphs.h\"\n\n"
        "const uint16_t WEB_GLYPHS[256 * WEB_GLYPH_LINES] = {\n";
    char word[16];
    for (int character = 0; character < 256; ++character) {
        out += "   ";
        for (int line = 0; line < GLYPH_HEIGHT; ++line) {
            std::snprintf(word, sizeof word, " 0x%03X,",
                          VgaCellDots(font, static_cast<uint8_t>(character), line, WEB_CELL_DOTS));
            out += word;
        }
        out += "\n";
    }
    out += "};\n";
    std::ofstream file(argv[2], std::ios::binary);
    file << out;
    if (!file.flush()) {
        std::cerr << "make_web_glyphs: cannot write " << argv[2] << "\n";
        return 2;
    }
    return 0;
}

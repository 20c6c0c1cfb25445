// Rasterising the VGA font with FreeType, which is loaded on the first font (see
// shared_library.h).
#include "vga_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/cp437.h"
#include "shared_library.h"

#ifndef SHLTOOL_VGA_FONT
#error "SHLTOOL_VGA_FONT must be set by the build"
#endif

namespace {

// The library's name as the dynamic loader finds it: the major version whose interface the
// calls below are written for.
#ifdef __APPLE__
constexpr char FREETYPE_LIBRARY[] = "libfreetype.6.dylib";
#else
constexpr char FREETYPE_LIBRARY[] = "libfreetype.so.6";
#endif

/// The FreeType functions the font loader calls, each named as its function, or why they are
/// missing.
struct FreeTypeLibrary {
    bool loaded = false;  ///< every function below was found
    std::string error;    ///< else why not
    decltype(&::FT_Init_FreeType) FT_Init_FreeType = nullptr;
    decltype(&::FT_New_Face) FT_New_Face = nullptr;
    decltype(&::FT_Set_Pixel_Sizes) FT_Set_Pixel_Sizes = nullptr;
    decltype(&::FT_Get_Char_Index) FT_Get_Char_Index = nullptr;
    decltype(&::FT_Load_Glyph) FT_Load_Glyph = nullptr;
    decltype(&::FT_Done_Face) FT_Done_Face = nullptr;
    decltype(&::FT_Done_FreeType) FT_Done_FreeType = nullptr;
};

/// FreeType, loaded once per run.
const FreeTypeLibrary& FreeTypeFunctions() {
    static const FreeTypeLibrary ft = [] {
        FreeTypeLibrary lib;
        void* handle = LoadSharedLibrary(FREETYPE_LIBRARY, "libfreetype6", lib.error);
        auto find = [&](const char* name, auto& entry) {
            return FindFunction(handle, FREETYPE_LIBRARY, name, entry, lib.error);
        };
        lib.loaded = handle != nullptr && find("FT_Init_FreeType", lib.FT_Init_FreeType) &&
                     find("FT_New_Face", lib.FT_New_Face) && find("FT_Set_Pixel_Sizes", lib.FT_Set_Pixel_Sizes) &&
                     find("FT_Get_Char_Index", lib.FT_Get_Char_Index) && find("FT_Load_Glyph", lib.FT_Load_Glyph) &&
                     find("FT_Done_Face", lib.FT_Done_Face) && find("FT_Done_FreeType", lib.FT_Done_FreeType);
        return lib;
    }();
    return ft;
}

/// Owns the FreeType library and face for one load.
struct FreeType {
    const FreeTypeLibrary& lib;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FreeType() {
        if (face != nullptr) lib.FT_Done_Face(face);
        if (library != nullptr) lib.FT_Done_FreeType(library);
    }
};

std::string Hex(int byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

}  // namespace

uint16_t VgaCellDots(const VgaFont& font, uint8_t character, int line, int cellWidth) {
    constexpr int LINE_DRAWING_FIRST = 0xC0, LINE_DRAWING_LAST = 0xDF;  // these extend into a ninth dot
    const uint16_t bits = font.rows[character][line];
    if (cellWidth == GLYPH_WIDTH) return bits;
    const bool ninthRepeats = character >= LINE_DRAWING_FIRST && character <= LINE_DRAWING_LAST;
    return static_cast<uint16_t>(bits << 1 | (ninthRepeats ? bits & 1 : 0));
}

std::string VgaFontPath() {
    const char* chosen = std::getenv("SHLTOOL_VGA_FONT");
    return chosen != nullptr && *chosen != '\0' ? chosen : SHLTOOL_VGA_FONT;
}

bool LoadVgaFont(const std::string& path, VgaFont& font, std::string& error) {
    const FreeTypeLibrary& lib = FreeTypeFunctions();
    if (!lib.loaded) {
        error = lib.error;
        return false;
    }
    FreeType ft{lib};
    if (lib.FT_Init_FreeType(&ft.library) != 0) {
        error = "FreeType could not start";
        return false;
    }
    if (lib.FT_New_Face(ft.library, path.c_str(), 0, &ft.face) != 0) {
        error = "cannot read the VGA font " + path +
                ": install the Debian package fonts-pc, or name the font file in SHLTOOL_VGA_FONT";
        return false;
    }
    if (lib.FT_Set_Pixel_Sizes(ft.face, 0, GLYPH_HEIGHT) != 0) {
        error = path + " cannot be set to 16 pixels";
        return false;
    }
    // The cell's top line is the ascender above the baseline.
    const int ascender = static_cast<int>(ft.face->size->metrics.ascender >> 6);
    std::memset(font.rows, 0, sizeof font.rows);
    for (int byte = 0; byte < 256; ++byte) {
        const FT_UInt glyph = lib.FT_Get_Char_Index(ft.face, Cp437ToUnicode(static_cast<uint8_t>(byte)));
        if (glyph == 0) {
            error = path + " has no glyph for character " + Hex(byte);
            return false;
        }
        // Monochrome and unhinted: each outline pixel of this font is a square on the 16-pixel
        // grid, so every dot is either wholly inside or wholly outside.
        constexpr FT_Int32 EXACT = FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_NO_HINTING | FT_LOAD_TARGET_MONO;
        if (lib.FT_Load_Glyph(ft.face, glyph, EXACT) != 0) {
            error = path + " cannot render character " + Hex(byte);
            return false;
        }
        const FT_GlyphSlot slot = ft.face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int top = ascender - slot->bitmap_top;
        const int left = slot->bitmap_left;
        const bool empty = bitmap.rows == 0 || bitmap.width == 0;
        const bool inCell = top >= 0 && left >= 0 && top + static_cast<int>(bitmap.rows) <= GLYPH_HEIGHT &&
                            left + static_cast<int>(bitmap.width) <= GLYPH_WIDTH;
        const bool fits = slot->advance.x == GLYPH_WIDTH * 64 &&
                          (empty || (bitmap.pixel_mode == FT_PIXEL_MODE_MONO && bitmap.pitch > 0 && inCell));
        if (!fits) {
            error = path + " is not an 8x16 pixel font: character " + Hex(byte) + " does not fit its cell";
            return false;
        }
        for (unsigned r = 0; r < bitmap.rows; ++r)
            for (unsigned c = 0; c < bitmap.width; ++c)
                if ((bitmap.buffer[r * static_cast<unsigned>(bitmap.pitch) + c / 8] >> (7 - c % 8)) & 1)
                    font.rows[byte][top + static_cast<int>(r)] |=
                        static_cast<uint8_t>(0x80 >> (left + static_cast<int>(c)));
    }
    return true;
}

// A screen as a PNG, dot for dot as VGA text mode draws it. libpng is loaded on the first
// PNG (see shared_library.h).
#include <png.h>

#include "screen_output.h"
#include "shared_library.h"

namespace {

// The library's name as the dynamic loader finds it: the major version whose interface the
// call below is written for.
#ifdef __APPLE__
constexpr char PNG_LIBRARY[] = "libpng16.16.dylib";
#else
constexpr char PNG_LIBRARY[] = "libpng16.so.16";
#endif

/// The one libpng function the writer calls, or why it is missing.
struct PngLibrary {
    decltype(&::png_image_write_to_memory) writeToMemory = nullptr;
    std::string error;  ///< empty when the function was found
};

/// libpng, loaded once per run.
const PngLibrary& Png() {
    static const PngLibrary png = [] {
        PngLibrary lib;
        void* handle = LoadSharedLibrary(PNG_LIBRARY, "libpng16-16", lib.error);
        if (handle != nullptr) FindFunction(handle, PNG_LIBRARY, "png_image_write_to_memory", lib.writeToMemory, lib.error);
        return lib;
    }();
    return png;
}

/// One palette index per dot of the screen in cells of cellWidth dots.
std::vector<uint8_t> ScreenDots(const ScreenImage& screen, const VgaFont& font, int cellWidth) {
    const int width = SCREEN_COLS * cellWidth;
    const int height = SCREEN_ROWS * GLYPH_HEIGHT;
    // One palette index per dot: the text colour where the glyph is set, else the background.
    std::vector<uint8_t> dots(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < SCREEN_ROWS; ++y)
        for (int x = 0; x < SCREEN_COLS; ++x) {
            const uint8_t character = screen.cells[(y * SCREEN_COLS + x) * 2];
            const uint8_t attribute = screen.cells[(y * SCREEN_COLS + x) * 2 + 1];
            const uint8_t text = attribute & 0x0F;
            const uint8_t back = (attribute >> 4) & 0x07;  // bit 7 is blink, not a bright background
            for (int line = 0; line < GLYPH_HEIGHT; ++line) {
                const uint16_t bits = VgaCellDots(font, character, line, cellWidth);
                uint8_t* row = &dots[static_cast<size_t>((y * GLYPH_HEIGHT + line) * width + x * cellWidth)];
                for (int dot = 0; dot < cellWidth; ++dot) row[dot] = (bits >> (cellWidth - 1 - dot)) & 1 ? text : back;
            }
        }
    return dots;
}

/// The PNG of an image of png_image's format and size, with colormap for a colour-mapped one.
std::string EncodePng(png_image& image, const void* pixels, const void* colormap, std::string& error) {
    const PngLibrary& png = Png();
    if (png.writeToMemory == nullptr) {
        error = png.error;
        return {};
    }
    png_alloc_size_t size = 0;
    if (!png.writeToMemory(&image, nullptr, &size, 0, pixels, 0, colormap)) {
        error = std::string("libpng: ") + image.message;
        return {};
    }
    std::string bytes(size, '\0');
    if (!png.writeToMemory(&image, bytes.data(), &size, 0, pixels, 0, colormap)) {
        error = std::string("libpng: ") + image.message;
        return {};
    }
    bytes.resize(size);
    return bytes;
}

/// A PNG of palette indexes in the VGA palette, width x height.
std::string PalettePng(int width, int height, const std::vector<uint8_t>& dots, std::string& error) {
    uint8_t colormap[16 * 3];
    for (int i = 0; i < 16; ++i) {
        colormap[i * 3] = static_cast<uint8_t>(VGA_PALETTE[i] >> 16);
        colormap[i * 3 + 1] = static_cast<uint8_t>(VGA_PALETTE[i] >> 8);
        colormap[i * 3 + 2] = static_cast<uint8_t>(VGA_PALETTE[i]);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 16;
    return EncodePng(image, dots.data(), colormap, error);
}

}  // namespace

std::string ScreenPng(const ScreenImage& screen, const VgaFont& font, int cellWidth, std::string& error) {
    return PalettePng(SCREEN_COLS * cellWidth, SCREEN_ROWS * GLYPH_HEIGHT, ScreenDots(screen, font, cellWidth), error);
}

std::string ScreenIconPng(const ScreenImage& screen, const VgaFont& font, int size, std::string& error) {
    constexpr int CELL_WIDTH = 9;
    const int width = SCREEN_COLS * CELL_WIDTH, height = SCREEN_ROWS * GLYPH_HEIGHT;
    const std::vector<uint8_t> dots = ScreenDots(screen, font, CELL_WIDTH);
    // The screen across the middle of a square of its top left cell's background, each dot of
    // the square the nearest dot of that.
    const uint8_t margin = (screen.cells[1] >> 4) & 0x07;
    const int top = (width - height) / 2;
    std::vector<uint8_t> icon(static_cast<size_t>(size) * static_cast<size_t>(size), margin);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int sy = y * width / size - top, sx = x * width / size;
            if (sy >= 0 && sy < height) icon[static_cast<size_t>(y * size + x)] = dots[static_cast<size_t>(sy * width + sx)];
        }
    return PalettePng(size, size, icon, error);
}

std::string ScreenThumbnailPng(const ScreenImage& screen, const VgaFont& font, std::string& error) {
    constexpr int CELL = 8;
    const int width = SCREEN_COLS * CELL, height = SCREEN_ROWS * GLYPH_HEIGHT;
    const std::vector<uint8_t> dots = ScreenDots(screen, font, CELL);
    std::vector<uint8_t> rgb(static_cast<size_t>(width / 2) * static_cast<size_t>(height / 2) * 3);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
            for (int channel = 0; channel < 3; ++channel) {
                const int shift = 16 - channel * 8;
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sum += (VGA_PALETTE[dots[static_cast<size_t>((y * 2 + dy) * width + x * 2 + dx)]] >> shift) & 0xFF;
                rgb[(static_cast<size_t>(y) * (width / 2) + x) * 3 + channel] = static_cast<uint8_t>((sum + 2) / 4);
            }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width / 2);
    image.height = static_cast<png_uint_32>(height / 2);
    image.format = PNG_FORMAT_RGB;
    return EncodePng(image, rgb.data(), nullptr, error);
}

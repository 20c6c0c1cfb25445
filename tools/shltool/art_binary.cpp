// Character/attribute pairs as drawing programs save them: plain (.BIN) and XBin (.XB).
#include <string>

#include "machine/console.h"
#include "sauce.h"
#include "screen_art.h"
#include "shltool.h"

namespace {

constexpr char XBIN_ID[] = "XBIN\x1a";
constexpr size_t XBIN_ID_SIZE = 5, XBIN_HEADER_SIZE = 11;
constexpr uint8_t XBIN_PALETTE = 0x01, XBIN_FONT = 0x02, XBIN_COMPRESSED = 0x04, XBIN_NON_BLINK = 0x08,
                  XBIN_512_CHARACTERS = 0x10;
constexpr uint8_t XBIN_FONT_HEIGHT = 16;  // the VGA's, written for readers that look at it unasked
// A compressed run: the top two bits say what repeats, the rest how many cells (1..64).
constexpr int RUN_PLAIN = 0, RUN_CHARACTER = 1, RUN_ATTRIBUTE = 2, RUN_BOTH = 3;
constexpr uint8_t EOF_BYTE = 0x1A;

uint16_t Word(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

std::string CellBytes(const ScreenImage& screen) {
    return std::string(reinterpret_cast<const char*>(screen.cells), SCREEN_BYTES);
}

/// Cells to a picture of width columns, the last row padded.
void Fill(ArtPicture& picture, const std::string& pairs, int width) {
    const size_t cells = pairs.size() / 2;
    picture.width = width;
    picture.height = static_cast<int>((cells + static_cast<size_t>(width) - 1) / static_cast<size_t>(width));
    picture.cells.assign(pairs.begin(), pairs.end());
    while (picture.cells.size() < static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 2) {
        picture.cells.push_back(BLANK_CHARACTER);
        picture.cells.push_back(BLANK_ATTRIBUTE);
    }
}

}  // namespace

ArtRead ReadBinaryText(const std::string& bytes) {
    ArtRead read;
    const Sauce sauce = ReadSauce(bytes);
    int width = SCREEN_COLS;
    if (sauce.present) {
        if (sauce.dataType != SAUCE_BINARY_TEXT) {
            read.error = "its SAUCE record says it is not binary text (data type " + std::to_string(sauce.dataType) +
                         ")";
            return read;
        }
        if (!SauceFontFits(sauce, read.picture.notes, read.error)) return read;
        if (sauce.fileType > 0) width = sauce.fileType * 2;
        read.picture.iceColours = (sauce.flags & SAUCE_ICE_COLOURS) != 0;
    }
    // Every byte is a character or an attribute, 0x1A too: a trailing end-of-file byte is
    // told by the odd length it leaves.
    size_t length = sauce.bodyLength;
    if (length % 2 == 1 && static_cast<uint8_t>(bytes[length - 1]) == EOF_BYTE) --length;
    if (length % 2 == 1) {
        read.error = "it holds an odd number of bytes (" + Count(length) +
                     "): binary text is pairs of a character and an attribute";
        return read;
    }
    if (length == 0) {
        read.error = "it holds no cells";
        return read;
    }
    Fill(read.picture, bytes.substr(0, length), width);
    read.ok = true;
    return read;
}

ArtRead ReadXBin(const std::string& bytes) {
    ArtRead read;
    if (bytes.size() < XBIN_HEADER_SIZE || bytes.compare(0, XBIN_ID_SIZE, XBIN_ID) != 0) {
        read.error = "it does not start with an XBin header";
        return read;
    }
    const int width = Word(bytes, 5), height = Word(bytes, 7);
    const uint8_t flags = static_cast<uint8_t>(bytes[10]);
    if (flags & (XBIN_FONT | XBIN_512_CHARACTERS)) {
        read.error = "it carries its own font: the shell shows the VGA's code page 437 glyphs; save it without the font";
        return read;
    }
    if (flags & XBIN_PALETTE) {
        read.error = "it carries its own palette: the shell shows the VGA's 16 colours; save it without the palette";
        return read;
    }
    if (width == 0 || height == 0) {
        read.error = "it is " + std::to_string(width) + "x" + std::to_string(height) + ": it holds no cells";
        return read;
    }
    read.picture.iceColours = (flags & XBIN_NON_BLINK) != 0;
    if (width > SCREEN_COLS || height > SCREEN_ROWS) {
        // Its size is all that is needed to refuse it.
        read.picture.width = width;
        read.picture.height = height;
        read.ok = true;
        return read;
    }
    const size_t want = static_cast<size_t>(width) * static_cast<size_t>(height) * 2;
    std::string pairs;
    size_t at = XBIN_HEADER_SIZE;
    if (!(flags & XBIN_COMPRESSED)) {
        pairs = bytes.substr(at, want);
    } else {
        auto more = [&](size_t n) { return at + n <= bytes.size(); };
        while (pairs.size() < want && more(1)) {
            const auto run = static_cast<uint8_t>(bytes[at++]);
            const int kind = run >> 6, count = (run & 0x3F) + 1;
            if (kind == RUN_PLAIN) {
                if (!more(static_cast<size_t>(count) * 2)) break;
                pairs += bytes.substr(at, static_cast<size_t>(count) * 2);
                at += static_cast<size_t>(count) * 2;
            } else if (kind == RUN_BOTH) {
                if (!more(2)) break;
                for (int k = 0; k < count; ++k) pairs += bytes.substr(at, 2);
                at += 2;
            } else if (kind == RUN_CHARACTER || kind == RUN_ATTRIBUTE) {
                // One byte repeats, the other comes for each cell.
                if (!more(1 + static_cast<size_t>(count))) break;
                const char repeated = bytes[at++];
                for (int k = 0; k < count; ++k) {
                    const char own = bytes[at++];
                    pairs += kind == RUN_CHARACTER ? repeated : own;
                    pairs += kind == RUN_CHARACTER ? own : repeated;
                }
            }
        }
    }
    if (pairs.size() < want) {
        read.error = "it is cut short: it holds " + Count(pairs.size() / 2) + " of its " +
                     Count(want / 2) + " cells";
        return read;
    }
    pairs.resize(want);  // a run may reach past the last cell
    Fill(read.picture, pairs, width);
    read.ok = true;
    return read;
}

std::string WriteBinaryText(const ScreenImage& screen) {
    std::string out = CellBytes(screen);
    // The width, which binary text cannot tell by itself, goes in the record: half of it as
    // the file type.
    out += SauceBytes(out.size(), SAUCE_BINARY_TEXT, SCREEN_COLS / 2, 0, 0, SAUCE_NINE_DOTS, "IBM VGA");
    return out;
}

std::string WriteXBin(const ScreenImage& screen) {
    std::string out(XBIN_ID, XBIN_ID_SIZE);
    out += static_cast<char>(SCREEN_COLS & 0xFF);
    out += static_cast<char>(SCREEN_COLS >> 8);
    out += static_cast<char>(SCREEN_ROWS & 0xFF);
    out += static_cast<char>(SCREEN_ROWS >> 8);
    out += static_cast<char>(XBIN_FONT_HEIGHT);
    out += '\0';  // no palette, no font, not compressed, blink on
    return out + CellBytes(screen);
}

// The readable screen source: a screen as text that any UTF-8 editor can change.
//
//   # comment lines, and empty lines, are skipped outside the rows of a grid
//   [screen]   then 25 lines of 80 characters, each a glyph of code page 437 in Unicode
//   [colours]  then 25 lines of 80 key characters, one per cell
//   [keys]     then lines "K AA": key character K gives attribute AA (two hex digits);
//              "#" cannot be a key, since such a line is a comment
// The 25 lines after [screen] or [colours] are rows, taken as they stand: a row may begin
// with "#" (a glyph like any other), and an empty line there is a row too short.
#include <cstdio>
#include <map>
#include <sstream>

#include "machine/console.h"
#include "machine/cp437.h"
#include "screen_art.h"

namespace {

constexpr char SCREEN_SECTION[] = "[screen]", COLOURS_SECTION[] = "[colours]", KEYS_SECTION[] = "[keys]";

/// Key characters for the attributes, in the order the screen first uses them: ASCII first,
/// then letters of other alphabets, enough for all 256 attributes.
std::vector<uint32_t> KeyCharacters() {
    std::vector<uint32_t> keys;
    for (uint32_t c = '!'; c <= '~'; ++c)
        if (c != '#') keys.push_back(c);
    for (uint32_t c = 0x391; c <= 0x3A9; ++c)  // Greek capitals
        if (c != 0x3A2) keys.push_back(c);
    for (uint32_t c = 0x3B1; c <= 0x3C9; ++c) keys.push_back(c);  // Greek small letters
    for (uint32_t c = 0x410; c <= 0x44F; ++c) keys.push_back(c);  // Cyrillic letters
    for (uint32_t c = 0xC0; c <= 0xFF; ++c)  // Latin letters with accents
        if (c != 0xD7 && c != 0xF7) keys.push_back(c);
    return keys;
}

}  // namespace

ArtRead ReadScreenSource(const std::string& text) {
    ArtRead read;
    std::vector<std::string> screen, colours;
    std::map<uint32_t, int> keys;
    std::string section, line;
    std::istringstream in(text);
    int lineNo = 0;
    auto fail = [&](const std::string& message) {
        read.error = message;
        return read;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const bool inGrid = (section == SCREEN_SECTION && screen.size() < SCREEN_ROWS) ||
                            (section == COLOURS_SECTION && colours.size() < SCREEN_ROWS);
        if (inGrid) {
            (section == SCREEN_SECTION ? screen : colours).push_back(line);
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        const std::string where = "line " + std::to_string(lineNo) + ": ";
        if (line == SCREEN_SECTION || line == COLOURS_SECTION || line == KEYS_SECTION) {
            if ((line == SCREEN_SECTION && !screen.empty()) || (line == COLOURS_SECTION && !colours.empty()))
                return fail(where + line + " appears twice");
            section = line;
            continue;
        }
        if (section == KEYS_SECTION) {
            size_t i = 0;
            const uint32_t key = NextUtf8(line, i);
            unsigned attribute;
            if (std::sscanf(line.c_str() + i, " %2x", &attribute) != 1)
                return fail(where + "expected a key and two hex digits");
            keys[key] = static_cast<int>(attribute);
        } else if (section == SCREEN_SECTION || section == COLOURS_SECTION) {
            return fail(where + "more than 25 rows");
        } else {
            return fail(where + "text outside a section");
        }
    }
    if (screen.size() != SCREEN_ROWS || colours.size() != SCREEN_ROWS)
        return fail("it needs 25 rows of [screen] and of [colours]");

    ArtPicture& picture = read.picture;
    picture.width = SCREEN_COLS;
    picture.height = SCREEN_ROWS;
    for (int y = 0; y < SCREEN_ROWS; ++y) {
        size_t si = 0, ci = 0;
        for (int x = 0; x < SCREEN_COLS; ++x) {
            auto where = [&] { return "row " + std::to_string(y + 1) + ", column " + std::to_string(x + 1) + ": "; };
            if (si >= screen[y].size()) return fail(where() + "[screen] row shorter than 80 characters");
            if (ci >= colours[y].size()) return fail(where() + "[colours] row shorter than 80 characters");
            const uint32_t glyph = NextUtf8(screen[y], si);
            const uint32_t key = NextUtf8(colours[y], ci);
            const int character = UnicodeToCp437(glyph);
            if (character < 0) return fail(where() + "character not in code page 437");
            const auto attribute = keys.find(key);
            if (attribute == keys.end()) return fail(where() + "colour key without an entry in [keys]");
            picture.cells.push_back(static_cast<uint8_t>(character));
            picture.cells.push_back(static_cast<uint8_t>(attribute->second));
        }
        if (si != screen[y].size() || ci != colours[y].size())
            return fail("row " + std::to_string(y + 1) + " longer than 80 characters");
    }
    read.ok = true;
    return read;
}

bool WriteScreenSource(const ScreenImage& screen, std::string& out, std::vector<CellProblem>& problems) {
    problems.clear();
    for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS; ++i)
        if (screen.cells[i * 2] == 0) problems.push_back(CellProblem{i % SCREEN_COLS + 1, i / SCREEN_COLS + 1, 0});
    if (!problems.empty()) return false;

    static const std::vector<uint32_t> pool = KeyCharacters();
    std::map<int, uint32_t> keyOf;  // attribute -> key character
    std::vector<int> order;
    std::string grid = std::string(SCREEN_SECTION) + "\n", keyGrid = std::string(COLOURS_SECTION) + "\n";
    for (int y = 0; y < SCREEN_ROWS; ++y) {
        for (int x = 0; x < SCREEN_COLS; ++x) {
            const uint8_t character = screen.cells[(y * SCREEN_COLS + x) * 2];
            const uint8_t attribute = screen.cells[(y * SCREEN_COLS + x) * 2 + 1];
            AppendUtf8(grid, Cp437ToUnicode(character));
            if (keyOf.find(attribute) == keyOf.end()) {
                keyOf[attribute] = pool[order.size()];
                order.push_back(attribute);
            }
            AppendUtf8(keyGrid, keyOf[attribute]);
        }
        grid += "\n";
        keyGrid += "\n";
    }
    out = "# A screen of 80x25 cells: [screen] holds each cell's character, [colours] a key for\n"
          "# its attribute, and [keys] gives each key's attribute in hex (background x 16 + text\n"
          "# colour, + 80 to blink). Make it a screen file again with: shltool screen THIS.txt OUT\n";
    out += grid + keyGrid + KEYS_SECTION + "\n";
    for (int attribute : order) {
        char hex[8];
        std::snprintf(hex, sizeof hex, " %02X\n", attribute);
        AppendUtf8(out, keyOf[attribute]);
        out += hex;
    }
    return true;
}

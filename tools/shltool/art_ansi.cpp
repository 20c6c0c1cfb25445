// ANSI art: reading the escape sequences that drawing programs write, as ANSI.SYS shows them,
// and writing a screen back in the same terms.
#include <algorithm>
#include <string>
#include <utility>

#include "machine/console.h"
#include "sauce.h"
#include "screen_art.h"

namespace {

constexpr uint8_t ESC = 0x1B, EOF_BYTE = 0x1A, TAB = 0x09, LF = 0x0A, CR = 0x0D;
constexpr int TAB_STOP = 8;
constexpr int ART_ROW_LIMIT = 1 << 20;  // where the cursor stops going down: no screen is that tall
constexpr int PARAMETER_LIMIT = 9999;
constexpr int ICE_MODE = 33;  // CSI ? 33 h: bit 7 of an attribute is a bright background
constexpr int WRAP_MODE = 7;  // CSI ? 7 l: writing at the last column stays there

/// The ANSI colour number (red 1, blue 4) of each PC colour (blue 1, red 4); the same table
/// turns ANSI numbers back into PC colours.
constexpr int ANSI_OF_PC[8] = {0, 4, 2, 6, 1, 5, 3, 7};

/// The pen that SGR sets.
struct Pen {
    int text = 7;   ///< 0..7
    int back = 0;   ///< 0..7
    bool bright = false;
    bool blink = false;  ///< bit 7: blink, or a bright background with iCE colours
    bool reverse = false;
    bool conceal = false;

    uint8_t Attribute() const {
        int shownText = reverse ? back : text;
        const int shownBack = reverse ? text : back;
        if (conceal) shownText = shownBack;
        return static_cast<uint8_t>((blink ? 0x80 : 0) | shownBack << 4 | (bright && !conceal ? 8 : 0) | shownText);
    }
};

/// The drawing as it is written: cells, cursor and pen. Only the cells within the screen are
/// kept; beyond it the drawing's size is all that matters, for the message that refuses it.
struct Drawing {
    int width;                      // columns, where lines wrap
    uint8_t cells[SCREEN_BYTES];    // the screen's 80x25 cells of it
    int height = 0;                 // rows up to the last written
    int x = 0, y = 0;               // cursor, 0-based
    int savedX = 0, savedY = 0;
    bool wrap = true;
    Pen pen;
    int line = 1;  // the file's line, for messages
    std::string error;

    explicit Drawing(int columns) : width(columns) {
        for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS; ++i) {
            cells[i * 2] = BLANK_CHARACTER;
            cells[i * 2 + 1] = BLANK_ATTRIBUTE;
        }
    }
    void Set(int cx, int cy, uint8_t character, uint8_t attribute) {
        height = std::max(height, cy + 1);
        if (cx >= SCREEN_COLS || cy >= SCREEN_ROWS) return;
        cells[(cy * SCREEN_COLS + cx) * 2] = character;
        cells[(cy * SCREEN_COLS + cx) * 2 + 1] = attribute;
    }
    void Erase(int fromX, int fromY, int toX, int toY) {  // inclusive, row by row
        height = std::max(height, toY + 1);
        for (int cy = fromY; cy <= std::min(toY, SCREEN_ROWS - 1); ++cy)
            for (int cx = cy == fromY ? fromX : 0; cx <= std::min(cy == toY ? toX : width - 1, SCREEN_COLS - 1); ++cx)
                Set(cx, cy, ' ', pen.Attribute());
    }
    void Write(uint8_t character) {
        Set(x, y, character, pen.Attribute());
        if (++x >= width) {
            // The console moves to the next line at once, as ANSI.SYS does: a full row
            // followed by CR LF leaves an empty row.
            if (wrap) {
                x = 0;
                y = std::min(ART_ROW_LIMIT, y + 1);
            } else {
                x = width - 1;
            }
        }
    }
};

std::string Sequence(const std::string& parameters, char final) { return "ESC[" + parameters + final; }

/// Applies SGR parameters; false with the reason for colours the screen cannot have.
bool Select(Drawing& d, const std::vector<int>& params, bool& iceUsed) {
    Pen& pen = d.pen;
    for (size_t i = 0; i < params.size(); ++i) {
        const int p = params[i];
        if (p == 0) pen = Pen{};
        else if (p == 1) pen.bright = true;
        else if (p == 5 || p == 6) pen.blink = true;
        else if (p == 7) pen.reverse = true;
        else if (p == 8) pen.conceal = true;
        else if (p == 22) pen.bright = false;
        else if (p == 25) pen.blink = false;
        else if (p == 27) pen.reverse = false;
        else if (p == 28) pen.conceal = false;
        else if (p >= 30 && p <= 37) pen.text = ANSI_OF_PC[p - 30];
        else if (p == 39) pen.text = 7;
        else if (p >= 40 && p <= 47) pen.back = ANSI_OF_PC[p - 40];
        else if (p == 49) pen.back = 0;
        else if (p >= 90 && p <= 97) {
            pen.text = ANSI_OF_PC[p - 90];
            pen.bright = true;
        } else if (p >= 100 && p <= 107) {
            pen.back = ANSI_OF_PC[p - 100];
            pen.blink = true;
            iceUsed = true;
        } else if (p == 38 || p == 48) {
            d.error = "line " + std::to_string(d.line) +
                      ": a colour from the 256-colour or 24-bit range (SGR " + std::to_string(p) +
                      "): the screen has the 16 PC colours only";
            return false;
        }
        // Underline, italics and the like have no place in a text-mode cell: passed over.
    }
    return true;
}

/// A control sequence as the file writes it: ESC [, a marker, parameters, intermediate bytes
/// and the final byte.
struct Csi {
    char marker = 0;          ///< '?', '=', '>' or '<' before the parameters; 0 for none
    std::vector<int> params;  ///< -1 for one left out; the first PARAMETERS_KEPT only
    std::string text;         ///< the parameters as written, cut at TEXT_KEPT bytes, for messages
    char final = 0;
};

/// Parameters kept of one sequence: more than any sequence the console knows takes. The rest
/// are read past, so that a sequence of endless parameters costs no memory.
constexpr size_t PARAMETERS_KEPT = 16, TEXT_KEPT = 32;

/// Reads the sequence after "ESC [" at i, moving i past it. False when the bytes end first.
bool ParseCsi(const uint8_t* b, size_t end, size_t& i, Csi& csi) {
    if (i < end && (b[i] == '?' || b[i] == '=' || b[i] == '>' || b[i] == '<')) csi.marker = static_cast<char>(b[i++]);
    int value = -1;
    auto keep = [&] {
        if (csi.params.size() < PARAMETERS_KEPT) csi.params.push_back(value);
        value = -1;
    };
    for (; i < end && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';'); ++i) {
        if (csi.text.size() < TEXT_KEPT) csi.text += static_cast<char>(b[i]);
        else if (csi.text.size() == TEXT_KEPT) csi.text += "...";
        if (b[i] == ';') keep();
        else value = std::min(PARAMETER_LIMIT, (value < 0 ? 0 : value * 10) + (b[i] - '0'));
    }
    keep();
    while (i < end && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
    if (i >= end) return false;
    csi.final = static_cast<char>(b[i++]);
    return true;
}

/// What the console makes of one sequence: the cursor, the pen, cells erased, modes; a
/// colour the screen cannot have sets d.error. Sequences it does not know are put in
/// passedOver.
void ApplyCsi(Drawing& d, const Csi& csi, ArtPicture& picture, bool& iceUsed, std::vector<std::string>& passedOver) {
    const std::vector<int>& params = csi.params;
    // A missing parameter counts as its default: 1 for counts and places.
    auto count = [&](size_t k) { return k < params.size() && params[k] > 0 ? params[k] : 1; };
    auto plain = [&](size_t k) { return k < params.size() && params[k] > 0 ? params[k] : 0; };
    if (csi.marker != 0) {
        if ((csi.final == 'h' || csi.final == 'l') && csi.marker == '?') {
            for (int p : params) {
                if (p == ICE_MODE) {
                    picture.iceColours = csi.final == 'h';
                    if (csi.final == 'h') iceUsed = true;
                } else if (p == WRAP_MODE) {
                    d.wrap = csi.final == 'h';
                }
            }
        }
        return;  // other modes (the cursor's, the screen's) change no cell
    }
    switch (csi.final) {
    case 'm': {
        std::vector<int> sgr;
        for (int p : params) sgr.push_back(p < 0 ? 0 : p);
        Select(d, sgr, iceUsed);
        break;
    }
    case 'A': d.y = std::max(0, d.y - count(0)); break;
    case 'B': d.y = std::min(ART_ROW_LIMIT, d.y + count(0)); break;
    case 'C': d.x = std::min(d.width - 1, d.x + count(0)); break;
    case 'D': d.x = std::max(0, d.x - count(0)); break;
    case 'E': d.x = 0; d.y = std::min(ART_ROW_LIMIT, d.y + count(0)); break;
    case 'F': d.x = 0; d.y = std::max(0, d.y - count(0)); break;
    case 'G': d.x = std::min(d.width, count(0)) - 1; break;
    case 'd': d.y = std::min(ART_ROW_LIMIT, count(0)) - 1; break;
    case 'H':
    case 'f':
        d.y = std::min(ART_ROW_LIMIT, count(0)) - 1;
        d.x = std::min(d.width, count(1)) - 1;
        break;
    case 's': d.savedX = d.x; d.savedY = d.y; break;
    case 'u': d.x = d.savedX; d.y = d.savedY; break;
    case 'J': {
        // As on the console: in the pen's colours, over the 25 rows of the screen or as far
        // as the drawing goes; 2 also puts the cursor home.
        const int bottom = std::max(SCREEN_ROWS, d.height) - 1;
        if (plain(0) == 2) {
            d.Erase(0, 0, d.width - 1, bottom);
            d.x = d.y = 0;
        } else if (plain(0) == 1) {
            d.Erase(0, 0, d.x, d.y);
        } else {
            d.Erase(d.x, d.y, d.width - 1, std::max(bottom, d.y));
        }
        break;
    }
    case 'K':
        if (plain(0) == 2) d.Erase(0, d.y, d.width - 1, d.y);
        else if (plain(0) == 1) d.Erase(0, d.y, d.x, d.y);
        else d.Erase(d.x, d.y, d.width - 1, d.y);
        break;
    case 't':
        // PabloDraw's 24-bit colour: CSI 0|1 ; R ; G ; B t.
        d.error = "line " + std::to_string(d.line) + ": a 24-bit colour (" + Sequence(csi.text, 't') +
                  "): the screen has the 16 PC colours only; save without 24-bit colours";
        break;
    case 'n':
    case 'h':
    case 'l':
        break;  // a status request or a mode: no cell changes
    default: {
        const std::string what = Sequence("", csi.final);
        if (std::find(passedOver.begin(), passedOver.end(), what) == passedOver.end()) passedOver.push_back(what);
        break;
    }
    }
}

}  // namespace

ArtRead ReadAnsi(const std::string& bytes) {
    ArtRead read;
    const Sauce sauce = ReadSauce(bytes);
    ArtPicture& picture = read.picture;
    if (sauce.present) {
        if (sauce.dataType != SAUCE_CHARACTER ||
            (sauce.fileType != SAUCE_FILE_ASCII && sauce.fileType != SAUCE_FILE_ANSI)) {
            read.error = "its SAUCE record says it is not ANSI art (data type " + std::to_string(sauce.dataType) +
                         ", file type " + std::to_string(sauce.fileType) + "); save it as ANSI";
            return read;
        }
        if (!SauceFontFits(sauce, picture.notes, read.error)) return read;
        picture.iceColours = (sauce.flags & SAUCE_ICE_COLOURS) != 0;
    }
    Drawing d(sauce.present && sauce.width > 0 ? sauce.width : SCREEN_COLS);
    bool iceUsed = false;
    std::vector<std::string> passedOver;

    const auto* b = reinterpret_cast<const uint8_t*>(bytes.data());
    const size_t end = sauce.dataLength;
    for (size_t i = 0; i < end && d.error.empty();) {
        const uint8_t c = b[i++];
        if (c == EOF_BYTE) break;
        if (c == CR) {
            d.x = 0;
        } else if (c == LF) {
            // Files saved on other systems end their lines in LF alone: it starts a new line.
            d.x = 0;
            d.y = std::min(ART_ROW_LIMIT, d.y + 1);
            ++d.line;
        } else if (c == TAB) {
            d.x = std::min(d.width - 1, (d.x / TAB_STOP + 1) * TAB_STOP);
        } else if (c != ESC) {
            d.Write(c);
        } else if (i < end && b[i] == '[') {
            ++i;
            Csi csi;
            if (!ParseCsi(b, end, i, csi)) break;  // cut short: nothing more to draw
            ApplyCsi(d, csi, picture, iceUsed, passedOver);
        } else {
            // ESC without '[' starts no sequence the console knows: passed over with it.
        }
    }
    if (!d.error.empty()) {
        read.error = d.error;
        return read;
    }
    if (!passedOver.empty()) {
        std::string list;
        for (const auto& s : passedOver) list += (list.empty() ? "" : ", ") + s;
        picture.notes.push_back("sequences the console does not know were passed over: " + list);
    }
    if (iceUsed && !picture.iceColours) picture.iceColours = true;
    // A SAUCE record may say the picture is taller than its last written row.
    d.height = std::max(d.height, sauce.present ? static_cast<int>(sauce.height) : 0);
    picture.width = d.width;
    picture.height = d.height;
    if (d.width <= SCREEN_COLS && d.height <= SCREEN_ROWS)
        for (int cy = 0; cy < d.height; ++cy)
            picture.cells.insert(picture.cells.end(), d.cells + cy * SCREEN_COLS * 2,
                                 d.cells + (cy * SCREEN_COLS + d.width) * 2);
    read.ok = true;
    return read;
}

bool WriteAnsi(const ScreenImage& screen, std::string& out, std::vector<CellProblem>& problems) {
    problems.clear();
    for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS; ++i) {
        const uint8_t c = screen.cells[i * 2];
        if (c == TAB || c == LF || c == CR || c == EOF_BYTE || c == ESC)
            problems.push_back(CellProblem{i % SCREEN_COLS + 1, i / SCREEN_COLS + 1, c});
    }
    if (!problems.empty()) return false;

    out = "\x1b[0m";
    Pen pen;
    uint8_t shown = pen.Attribute();
    for (int y = 0; y < SCREEN_ROWS; ++y) {
        const uint8_t* row = &screen.cells[y * SCREEN_COLS * 2];
        // Blanks at a row's end are left to the line end, unless the row is full: then the
        // console's own wrap takes the cursor on.
        int last = SCREEN_COLS;
        while (last > 0 && row[(last - 1) * 2] == BLANK_CHARACTER && row[(last - 1) * 2 + 1] == BLANK_ATTRIBUTE) --last;
        for (int x = 0; x < last; ++x) {
            const uint8_t attribute = row[x * 2 + 1];
            if (attribute != shown) {
                const bool bright = attribute & 0x08, blink = attribute & 0x80;
                std::string params;
                auto add = [&](int p) {
                    if (!params.empty()) params += ';';
                    params += std::to_string(p);
                };
                // Bold and blink go off only with a reset, the one way every reader knows.
                if ((pen.bright && !bright) || (pen.blink && !blink)) {
                    add(0);
                    pen = Pen{};
                }
                if (bright && !pen.bright) add(1);
                if (blink && !pen.blink) add(5);
                if ((attribute & 7) != pen.text) add(30 + ANSI_OF_PC[attribute & 7]);
                if (((attribute >> 4) & 7) != pen.back) add(40 + ANSI_OF_PC[(attribute >> 4) & 7]);
                pen.bright = bright;
                pen.blink = blink;
                pen.text = attribute & 7;
                pen.back = (attribute >> 4) & 7;
                out += "\x1b[";
                out += params;
                out += 'm';
                shown = attribute;
            }
            out += static_cast<char>(row[x * 2]);
        }
        if (last < SCREEN_COLS && y < SCREEN_ROWS - 1) out += "\r\n";
    }
    out += "\x1b[0m";
    out += SauceBytes(out.size(), SAUCE_CHARACTER, SAUCE_FILE_ANSI, SCREEN_COLS, SCREEN_ROWS, SAUCE_NINE_DOTS,
                      "IBM VGA");
    return true;
}

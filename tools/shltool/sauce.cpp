// Reading and writing the SAUCE record of ANSI-art files.
#include "sauce.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>

namespace {

// Offsets in the record.
constexpr size_t ID = 0, VERSION = 5, TITLE = 7, DATE = 82, FILE_SIZE = 90, DATA_TYPE = 94,
                 FILE_TYPE = 95, TINFO1 = 96, TINFO2 = 98, COMMENTS = 104, TFLAGS = 105, TINFOS = 106;
constexpr size_t COMMENT_LINE = 64;  // each comment line, after the 5-byte "COMNT" id
constexpr char EOF_BYTE = '\x1a';

/// The fonts of the PC's display cards as a SAUCE record names them, the VGA's first, each
/// alone or followed by a space and the code page.
constexpr char PC_FONT_PREFIX[] = "IBM ";
constexpr const char* PC_FONT_CARDS[] = {"VGA", "VGA50", "VGA25G", "EGA", "EGA43"};
constexpr char PC_CODE_PAGE[] = "437";

uint16_t Word(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

void PutWord(std::string& b, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

}  // namespace

Sauce ReadSauce(const std::string& bytes) {
    Sauce sauce;
    sauce.bodyLength = sauce.dataLength = bytes.size();
    if (bytes.size() < SAUCE_SIZE) return sauce;
    const size_t at = bytes.size() - SAUCE_SIZE;
    if (bytes.compare(at + ID, 5, "SAUCE") != 0 || bytes.compare(at + VERSION, 2, "00") != 0) return sauce;
    sauce.present = true;
    sauce.dataType = static_cast<uint8_t>(bytes[at + DATA_TYPE]);
    sauce.fileType = static_cast<uint8_t>(bytes[at + FILE_TYPE]);
    sauce.width = Word(bytes, at + TINFO1);
    sauce.height = Word(bytes, at + TINFO2);
    sauce.flags = static_cast<uint8_t>(bytes[at + TFLAGS]);
    sauce.font = bytes.substr(at + TINFOS, 22);
    while (!sauce.font.empty() && (sauce.font.back() == '\0' || sauce.font.back() == ' ')) sauce.font.pop_back();
    // The comment block, when the record announces one that is really there, and the
    // end-of-file byte before them belong to the record, not to the picture.
    size_t end = at;
    const size_t comments = static_cast<uint8_t>(bytes[at + COMMENTS]);
    const size_t block = 5 + comments * COMMENT_LINE;
    if (comments > 0 && end >= block && bytes.compare(end - block, 5, "COMNT") == 0) end -= block;
    sauce.bodyLength = end;
    if (end > 0 && bytes[end - 1] == EOF_BYTE) --end;
    sauce.dataLength = end;
    return sauce;
}

std::string SauceBytes(size_t dataLength, uint8_t dataType, uint8_t fileType, uint16_t width, uint16_t height,
                       uint8_t flags, const std::string& font) {
    std::string record(SAUCE_SIZE, '\0');
    record.replace(ID, 7, "SAUCE00");
    // Title, author and group (up to the date) are left blank for the author to fill in.
    record.replace(TITLE, DATE - TITLE, std::string(DATE - TITLE, ' '));
    std::time_t now = std::time(nullptr);
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0')
        now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    std::tm day{};
    gmtime_r(&now, &day);
    char date[32];
    std::snprintf(date, sizeof date, "%04d%02d%02d", (day.tm_year + 1900) % 10000, day.tm_mon + 1, day.tm_mday);
    record.replace(DATE, 8, date, 8);
    PutWord(record, FILE_SIZE, static_cast<uint32_t>(dataLength), 4);
    record[DATA_TYPE] = static_cast<char>(dataType);
    record[FILE_TYPE] = static_cast<char>(fileType);
    PutWord(record, TINFO1, width, 2);
    PutWord(record, TINFO2, height, 2);
    record[TFLAGS] = static_cast<char>(flags);
    record.replace(TINFOS, font.size(), font);
    return EOF_BYTE + record;
}

bool SauceFontFits(const Sauce& sauce, std::vector<std::string>& notes, std::string& error) {
    const std::string& font = sauce.font;
    if (!sauce.present || font.empty()) return true;
    // The PC's fonts are named "IBM <card>" or "IBM <card> <code page>", a space between.
    if (font.rfind(PC_FONT_PREFIX, 0) == 0) {
        const size_t space = font.find(' ', sizeof PC_FONT_PREFIX - 1);
        const std::string card = font.substr(sizeof PC_FONT_PREFIX - 1, space == std::string::npos ? std::string::npos : space - (sizeof PC_FONT_PREFIX - 1));
        const std::string page = space == std::string::npos ? PC_CODE_PAGE : font.substr(space + 1);
        const bool known = std::find(std::begin(PC_FONT_CARDS), std::end(PC_FONT_CARDS), card) != std::end(PC_FONT_CARDS);
        const bool number = !page.empty() && std::all_of(page.begin(), page.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (known && number && page != PC_CODE_PAGE) {
            error = "it is drawn in code page " + page + " (font \"" + font +
                    "\"): the shell shows code page 437; draw it in code page 437";
            return false;
        }
        if (known && page == PC_CODE_PAGE) {
            if (card != PC_FONT_CARDS[0])
                notes.push_back("it is drawn for the " + card +
                                " font; the shell shows the same characters in the VGA's 8x16 glyphs");
            return true;
        }
    }
    if (font.rfind(PC_FONT_PREFIX, 0) != 0) {
        error = "it is drawn for the font \"" + font +
                "\", whose characters are not the PC's: the shell shows code page 437 in the VGA font";
        return false;
    }
    std::string names;
    for (const char* card : PC_FONT_CARDS) names += (names.empty() ? "" : ", ") + std::string(PC_FONT_PREFIX) + card;
    error = "it is drawn for the font \"" + font + "\", which is none of the PC's fonts of code page 437 (" + names +
            ", each alone or followed by \" 437\"): the shell shows code page 437 in the VGA font";
    return false;
}

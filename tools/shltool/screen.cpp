// shltool screen IN OUT: a screen file from a drawing, or a drawing from a screen file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "machine/console.h"
#include "present/background.h"
#include "screen_art.h"
#include "shltool.h"

namespace {

const char* const HELP =
    "usage: shltool screen IN OUT [--strict]\n"
    "Converts a screen between the shell's screen file (BKGND.SHL, ENDSCN.SCN: a 7-byte\n"
    "header and 4,000 bytes of cells) and the formats of ANSI-art editors. The format of\n"
    "each file comes from its extension, letter case ignored:\n"
    "  .ANS  ANSI art: code page 437 text with colours, cursor moves and erases, and an\n"
    "        optional SAUCE record, whose width, height, iCE-colour flag and font count\n"
    "  .BIN  character/attribute pairs, 80 columns unless a SAUCE record says otherwise\n"
    "  .XB   XBin, compressed or not, without a font or palette of its own\n"
    "  .TXT  the readable screen source: glyphs, colour keys and their attributes\n"
    "  other a screen file of the shell; as IN, raw or \"CMP1\", loaded as the shell does\n"
    "A drawing larger than 80x25 is refused; a smaller one is padded with blank cells and a\n"
    "note says so. The VGA shows bit 7 of an attribute as blink: a drawing made with iCE\n"
    "(bright background) colours keeps its bytes, which the shell shows blinking on the dark\n"
    "background; a note says so, and --strict refuses such a drawing. Written as .ANS, .BIN\n"
    "or .XB and read back, a screen comes back byte for byte. ANSI art cannot hold the\n"
    "characters 0x09, 0x0A, 0x0D, 0x1A and 0x1B (its commands): a screen with them is\n"
    "refused as .ANS, with their places; .BIN and .XB hold every character.\n"
    "Exit status: 0 done; 1 IN unreadable, not in its format, or not fitting the screen or\n"
    "OUT's format; 2 usage error, or OUT could not be written.\n";

enum ScreenFormat { FORMAT_SCREEN_FILE, FORMAT_ANSI, FORMAT_BINARY_TEXT, FORMAT_XBIN, FORMAT_SOURCE };

/// The most a drawing in each format can need: the cells of 80x25 and a SAUCE record with its
/// longest comment block fit in the first with room to spare (a larger picture is read so
/// that it is refused by its size); ANSI art, which may move and repaint for ever, is given
/// far more than any screen's drawing takes.
constexpr size_t CELLS_READ_LIMIT = 64 << 10, ANSI_READ_LIMIT = 4 << 20;
/// Places listed when a format cannot hold some characters.
constexpr size_t PLACES_SHOWN = 5;

ScreenFormat FormatOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory, not to the file: "art.d/BKGND" has no
    // extension and is a screen file, as is a name whose extension is none of the four below.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return FORMAT_SCREEN_FILE;
    std::string extension = path.substr(dot + 1);
    // Each char is cast to unsigned char before tolower, since a negative char value is undefined
    // there; lowercasing makes "ART.ANS" and "art.ans" both FORMAT_ANSI.
    for (auto& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "ans") return FORMAT_ANSI;
    if (extension == "bin") return FORMAT_BINARY_TEXT;
    if (extension == "xb") return FORMAT_XBIN;
    if (extension == "txt") return FORMAT_SOURCE;
    return FORMAT_SCREEN_FILE;
}

// The names appear in the size-limit error and in the summary line; FORMAT_SCREEN_FILE breaks out
// to the final return, so every value gets a name.
const char* FormatName(ScreenFormat format) {
    switch (format) {
    case FORMAT_ANSI: return "ANSI art";
    case FORMAT_BINARY_TEXT: return "binary text";
    case FORMAT_XBIN: return "XBin";
    case FORMAT_SOURCE: return "screen source";
    case FORMAT_SCREEN_FILE: break;
    }
    return "screen file";
}

/// "0x0A at row 3, column 5, ...": where the characters are that a format cannot hold.
std::string Places(const std::vector<CellProblem>& problems) {
    // At most PLACES_SHOWN places are listed and the rest are counted: seven problems give five
    // places, then " and 2 more". The 48-byte buffer holds one place even with two 11-character
    // ints.
    std::string list;
    for (size_t i = 0; i < problems.size() && i < PLACES_SHOWN; ++i) {
        char one[48];
        std::snprintf(one, sizeof one, "0x%02X at row %d, column %d", problems[i].character, problems[i].row,
                      problems[i].column);
        list += (i == 0 ? "" : ", ") + std::string(one);
    }
    if (problems.size() > PLACES_SHOWN) list += " and " + std::to_string(problems.size() - PLACES_SHOWN) + " more";
    return list;
}

/// Reads IN, in format, into a picture; on failure prints why and returns false. An XBin file
/// is told by its header whatever its name: format becomes FORMAT_XBIN.
bool ReadDrawing(const std::string& in, ScreenFormat& format, ArtPicture& picture) {
    // A screen file is always a whole 80x25 screen, so FitToScreen neither pads nor refuses it,
    // and iceColours stays false, so it never gets a bright-background note.
    if (format == FORMAT_SCREEN_FILE) {
        ScreenImage screen;
        std::string error;
        size_t extra = 0;
        if (!LoadScreenFile(in, screen, error, &extra)) {
            Fail(EXIT_BAD_INPUT, error);
            return false;
        }
        if (extra > 0)
            picture.notes.push_back("the " + Count(extra) +
                                    " bytes after its screen are not used, as the shell does not use them");
        picture.width = SCREEN_COLS;
        picture.height = SCREEN_ROWS;
        picture.cells.assign(screen.cells, screen.cells + SCREEN_BYTES);
        return true;
    }
    std::string bytes, error;
    // ANSI art gets the larger limit because cursor moves let it repaint the same cells any number
    // of times.
    const size_t limit = format == FORMAT_ANSI ? ANSI_READ_LIMIT : CELLS_READ_LIMIT;
    if (!ReadWholeFile(in, limit, bytes, error,
                       "more than " + std::string(FormatName(format)) + " of the shell's screen can need (" +
                           Count(limit) + ")")) {
        Fail(EXIT_BAD_INPUT, error);
        return false;
    }
    // The header decides whatever the extension says. A file shorter than five bytes only fails to
    // match here and is never out of range.
    if (bytes.compare(0, 5, "XBIN\x1a") == 0) format = FORMAT_XBIN;
    // A screen file has already returned above, so any format left after the first three is
    // FORMAT_SOURCE.
    const ArtRead read = format == FORMAT_ANSI           ? ReadAnsi(bytes)
                         : format == FORMAT_BINARY_TEXT ? ReadBinaryText(bytes)
                         : format == FORMAT_XBIN        ? ReadXBin(bytes)
                                                        : ReadScreenSource(bytes);
    if (!read.ok) {
        Fail(EXIT_BAD_INPUT, in + ": " + read.error);
        return false;
    }
    // Assigning read.picture would overwrite the notes, so any notes already in picture are saved
    // first and put back ahead of the reader's own.
    const std::vector<std::string> notes = std::move(picture.notes);
    picture = read.picture;
    picture.notes.insert(picture.notes.begin(), notes.begin(), notes.end());
    return true;
}

}  // namespace

int CommandScreen(const std::vector<std::string>& args) {
    std::vector<std::string> files;
    bool strict = false, unknown = false;
    // Any other argument starting with '-' makes the call unusable, while a lone "-" is taken as a
    // file name.
    for (const auto& a : args) {
        if (a == "--strict") strict = true;
        else if (a.size() > 1 && a[0] == '-') unknown = true;
        else files.push_back(a);
    }
    // Exactly two non-empty file names are needed; anything else goes to HelpOrUsage as unusable.
    const bool usable = files.size() == 2 && !unknown && !files[0].empty() && !files[1].empty();
    // Only COMMAND_RUNS lets the command go on; any other code it returns ends the command with
    // that code.
    if (int code = HelpOrUsage(args, HELP, usable); code != COMMAND_RUNS) return code;
    const std::string& in = files[0];
    const std::string& out = files[1];
    // from is not const because ReadDrawing switches it to FORMAT_XBIN when the bytes start with
    // the XBin header.
    ScreenFormat from = FormatOf(in);
    const ScreenFormat to = FormatOf(out);

    ArtPicture picture;
    if (!ReadDrawing(in, from, picture)) return EXIT_BAD_INPUT;
    ScreenImage screen;
    // The reader's notes are copied, and FitToScreen appends its own after them.
    std::vector<std::string> notes = picture.notes;
    std::string error;
    // FitToScreen's errors do not name the file, so the input path is put in front.
    if (!FitToScreen(picture, strict, screen, notes, error)) return Fail(EXIT_BAD_INPUT, in + ": " + error);

    std::string bytes;
    std::vector<CellProblem> problems;
    // Only the ANSI and source writers can refuse a screen; their problems list the 1-based cells
    // that they cannot carry.
    switch (to) {
    case FORMAT_SCREEN_FILE: bytes = ScreenFileBytes(screen); break;
    case FORMAT_BINARY_TEXT: bytes = WriteBinaryText(screen); break;
    case FORMAT_XBIN: bytes = WriteXBin(screen); break;
    case FORMAT_ANSI:
        if (!WriteAnsi(screen, bytes, problems))
            return Fail(EXIT_BAD_INPUT, "ANSI art cannot hold the screen of " + in + ": it has " + Places(problems) +
                                            ", characters that are commands in ANSI art; write .BIN or .XB instead");
        break;
    case FORMAT_SOURCE:
        if (!WriteScreenSource(screen, bytes, problems))
            return Fail(EXIT_BAD_INPUT, "the screen source cannot hold the screen of " + in + ": it has " +
                                            Places(problems) + ", a blank without a glyph of its own; write .BIN "
                                                               "or .XB instead");
        break;
    }
    // Notes go to stderr only once the screen has been read, fitted and encoded, so a refusal
    // prints just its error.
    for (const auto& note : notes) std::cerr << "shltool: note: " << in << ": " << note << "\n";
    // An unwritable OUT exits with EXIT_USAGE, the status 2 that HELP gives for this case.
    if (!WriteWholeFile(out, bytes, error)) return Fail(EXIT_USAGE, error);
    // The size shown is the picture as read, not as padded: a 40x10 drawing prints "ART.ANS (ANSI
    // art, 40x10) -> BKGND.SHL (screen file)".
    std::cout << in << " (" << FormatName(from) << ", "
              << PictureSize(picture.width, picture.height) << ") -> " << out << " (" << FormatName(to) << ")\n";
    return EXIT_DONE;
}

// Screens in the formats people draw them in: ANSI art (.ANS), character/attribute pairs
// (.BIN), XBin (.XB) and the readable screen source (.TXT), read into a picture of cells and
// written from a screen of the shell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document_view.h"

/// The screen file the shell paints (BKGND.SHL, ENDSCN.SCN): this 7-byte header, then one
/// screen as video memory holds it. The shell skips the header.
constexpr char SCREEN_FILE_HEADER[] = "SCREEN\x1a";

/// The cell that pads a picture smaller than the screen: a blank as video mode 3 leaves it.
constexpr uint8_t BLANK_CHARACTER = ' ', BLANK_ATTRIBUTE = 0x07;

/// Character cells as a drawing holds them, before they are fitted to the screen.
struct ArtPicture {
    int width = 0;                   ///< columns
    int height = 0;                  ///< rows, up to the last one that holds anything
    std::vector<uint8_t> cells;      ///< character, attribute per cell, row by row, width per row;
                                     ///< may be left empty when larger than the screen
    bool iceColours = false;         ///< bit 7 of an attribute is meant as a bright background
    std::vector<std::string> notes;  ///< what the reader passed over or chose, for the author
};

/// What reading a drawing gave: a picture, or why there is none.
struct ArtRead {
    bool ok = false;
    std::string error;  ///< why not, without the file's name
    ArtPicture picture;
};

/// Reads ANSI art: text of code page 437 with the escape sequences of ANSI.SYS that drawing
/// programs write (colours, cursor moves, erases), up to the end-of-file byte or a SAUCE
/// record, whose width, height, iCE-colour flag and font it honours.
ArtRead ReadAnsi(const std::string& bytes);

/// Reads character/attribute pairs, 80 columns unless a SAUCE record gives the width.
ArtRead ReadBinaryText(const std::string& bytes);

/// Reads an XBin file; one that carries its own font or palette is refused.
ArtRead ReadXBin(const std::string& bytes);

/// Reads the readable screen source: [screen], [colours] and [keys] sections (see
/// WriteScreenSource). Errors name the line or the row and column.
ArtRead ReadScreenSource(const std::string& text);

/// A place in the screen that a format cannot hold, 1-based.
struct CellProblem {
    int column, row;
    uint8_t character;
};

/// The screen as ANSI art with a SAUCE record (80x25, blink, 9-dot letters, IBM VGA). A
/// character that ANSI art cannot carry as it is (tab, line feed, carriage return, the
/// end-of-file byte, escape) makes it fail: those cells are listed in problems.
bool WriteAnsi(const ScreenImage& screen, std::string& out, std::vector<CellProblem>& problems);

/// The screen as 4,000 bytes of character/attribute pairs with a SAUCE record (80 columns).
std::string WriteBinaryText(const ScreenImage& screen);

/// The screen as an XBin file of 80x25, without font, palette or compression.
std::string WriteXBin(const ScreenImage& screen);

/// The screen as readable source: 25 rows of glyphs in UTF-8, 25 rows of key characters,
/// and the keys' attributes. Byte 0, which shows as a blank but has no glyph of its own,
/// makes it fail: those cells are listed in problems.
bool WriteScreenSource(const ScreenImage& screen, std::string& out, std::vector<CellProblem>& problems);

/// The bytes of a screen file that holds screen.
std::string ScreenFileBytes(const ScreenImage& screen);

/// The screen that a screen file's loaded bytes hold (at least BACKGROUND_SIZE of them).
ScreenImage ScreenOfFile(const std::string& loaded);

/// Loads the screen file at path as the shell loads it (raw or "CMP1"). On failure returns
/// false with the reason in error, the path first: the shell's refusal, or a file too short.
/// extra, when not null, receives the number of bytes after the screen, which go unused.
bool LoadScreenFile(const std::string& path, ScreenImage& screen, std::string& error, size_t* extra = nullptr);

/// A picture fitted to the screen: refused (false, with the reason in error) when it is larger
/// than 80x25, padded with blank cells and noted when smaller; its bright backgrounds noted
/// as the blinking cells the VGA shows, or, when strict, refused.
bool FitToScreen(const ArtPicture& picture, bool strict, ScreenImage& screen, std::vector<std::string>& notes,
                 std::string& error);

/// "80x25": a picture's columns and rows.
std::string PictureSize(int width, int height);

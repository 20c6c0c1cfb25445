// SAUCE: the 128-byte record that ANSI-art editors put at the end of a file to say what it
// holds (its kind, width, height, font, whether bit 7 of an attribute means a bright
// background), with an optional block of comment lines before it and the end-of-file byte
// 0x1A before both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t SAUCE_SIZE = 128;
constexpr uint8_t SAUCE_CHARACTER = 1;      ///< DataType: character art; FileType 0 ASCII, 1 ANSI
constexpr uint8_t SAUCE_BINARY_TEXT = 5;    ///< DataType: character/attribute pairs; FileType is width / 2
constexpr uint8_t SAUCE_XBIN = 6;           ///< DataType: XBin
constexpr uint8_t SAUCE_FILE_ASCII = 0, SAUCE_FILE_ANSI = 1;
constexpr uint8_t SAUCE_ICE_COLOURS = 0x01;  ///< TFlags: bit 7 of an attribute is a bright background
constexpr uint8_t SAUCE_NINE_DOTS = 0x04;    ///< TFlags: letters 9 dots wide, as in VGA text mode

/// The fields of a SAUCE record that matter here.
struct Sauce {
    bool present = false;   ///< the file ends in a SAUCE record
    size_t bodyLength = 0;  ///< bytes of the file before the comments and the record
    size_t dataLength = 0;  ///< the same without the end-of-file byte, when one ends them
    uint8_t dataType = 0;
    uint8_t fileType = 0;
    uint16_t width = 0;     ///< TInfo1 for character art: columns; 0 when not given
    uint16_t height = 0;    ///< TInfo2 for character art: rows; 0 when not given
    uint8_t flags = 0;      ///< TFlags
    std::string font;       ///< TInfoS: the font's name, trailing NULs and spaces removed
};

/// Finds the SAUCE record at the end of bytes. Without one, bodyLength and dataLength are the
/// whole file.
Sauce ReadSauce(const std::string& bytes);

/// Whether the picture can be shown in the shell's font (the VGA's code page 437 glyphs): a
/// font of code page 437 is, noted when it is not the VGA's 8x16 one; a font of another
/// code page, or of another machine, is refused (false, with the reason in error).
bool SauceFontFits(const Sauce& sauce, std::vector<std::string>& notes, std::string& error);

/// The end-of-file byte and a SAUCE record for data of dataLength bytes, dated today (or by
/// SOURCE_DATE_EPOCH, for builds that must be reproducible).
std::string SauceBytes(size_t dataLength, uint8_t dataType, uint8_t fileType, uint16_t width, uint16_t height,
                       uint8_t flags, const std::string& font);

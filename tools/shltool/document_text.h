// Documents written in UTF-8: converted to the code page 437 bytes with CR LF line ends that
// the shell reads, and back. Markup codes are ASCII and pass through unchanged.
#pragma once

#include <string>
#include <vector>

/// Something to tell about a place in the text: 1-based line and column (in characters).
struct TextPlace {
    int line;
    int column;
    std::string message;
    bool notUtf8 = false;  ///< the bytes there are not UTF-8
};

/// True when text is UTF-8 throughout.
bool IsUtf8(const std::string& text);

/// Converts UTF-8 text to a document: every line end (LF, CR LF or CR) becomes CR LF, every
/// character its code page 437 byte, U+0000 the NUL byte; a byte order mark at the start is
/// dropped. Fails (false) when a character has no code page 437 byte, or a byte is not UTF-8:
/// every such place is in problems, and out is incomplete.
bool DocumentFromUtf8(const std::string& utf8, std::string& out, std::vector<TextPlace>& problems);

/// Converts a document's bytes to UTF-8: CR LF becomes LF, a CR alone its glyph (the shell
/// shows it as a character), every other byte its glyph's code point, the NUL byte U+0000.
/// A LF alone also becomes LF, which DocumentFromUtf8 turns into CR LF: notes name those
/// lines, since the shell reads the two line ends differently.
std::string DocumentToUtf8(const std::string& document, std::vector<TextPlace>& notes);

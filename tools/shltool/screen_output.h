// A screen of the headless PC written out for people: as a PNG like real VGA text mode, as
// ANSI text for a terminal, and as a self-contained HTML page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document_view.h"
#include "machine/palette.h"
#include "vga_font.h"

/// One page of a document as the shell shows it.
struct RenderedPage {
    ScreenImage screen;  ///< the screen while the shell waits on the page
    int page;            ///< 1-based
    int pages;           ///< how many pages the shell shows of the document; 0 for a screen file
};

/// The screen as a PNG of 80x25 cells of cellWidth (9 or 8) by 16 dots: 720x400 or 640x400,
/// in the VGA palette. In 9-dot cells the ninth column repeats the eighth for the line-drawing
/// characters 0xC0-0xDF and is background for all others, as on the VGA. Blinking text is
/// shown in its visible phase. Returns the file's bytes; empty with error set on failure.
std::string ScreenPng(const ScreenImage& screen, const VgaFont& font, int cellWidth, std::string& error);

/// A small picture of the screen, for a list of many: 320x200, each dot the mean colour of two
/// by two dots of the PNG in 8-dot cells. Returns the file's bytes; empty with error set on
/// failure.
std::string ScreenThumbnailPng(const ScreenImage& screen, const VgaFont& font, std::string& error);

/// The screen as a square PNG of size x size dots for an app's icon: the PNG of 9-dot cells
/// across the middle of a square of the top left cell's background, scaled to the nearest dot.
std::string ScreenIconPng(const ScreenImage& screen, const VgaFont& font, int size, std::string& error);

/// The screen as 25 lines of UTF-8 text with 24-bit colour escape sequences (the VGA palette,
/// blink as blink), each line ended by a colour reset and LF.
std::string ScreenAnsi(const ScreenImage& screen);

/// The last column from first to last (1-based) of row y that is not blank (a space or NUL, as
/// the VGA shows both), or first - 1 when all are.
int ScreenRowEnd(const ScreenImage& screen, int y, int first, int last);

/// Row y (1-based) of the screen from column first to last (1-based, inclusive) as UTF-8 text,
/// code page 437 mapped to Unicode as the terminal maps it, spaces at its end left out.
std::string ScreenRowText(const ScreenImage& screen, int y, int first, int last);

/// The screen as 25 lines of plain UTF-8 text (ScreenRowText), each ended by LF.
std::string ScreenText(const ScreenImage& screen);

/// A colour (0xRRGGBB) as HTML and CSS write it: "#RRGGBB".
std::string HtmlColour(uint32_t rgb);

/// Appends text to out with the characters that HTML reads as markup escaped.
void AppendHtmlEscaped(std::string& out, const std::string& text);

/// text with the characters that HTML reads as markup escaped.
std::string HtmlEscaped(const std::string& text);

/// Row y of the screen from column first to last as HTML: runs of one attribute, each in a
/// span whose classes HtmlColourRules colours.
std::string ScreenRowHtml(const ScreenImage& screen, int y, int first, int last);

/// The style rules that give ScreenRowHtml's classes the VGA palette's colours, each selector
/// after scope (which may be empty).
std::string HtmlColourRules(const std::string& scope);

/// A self-contained HTML page that shows the pages one under the other, each in its colours
/// with its characters in Unicode; title names the document (or the screen file).
std::string ScreenHtml(const std::string& title, const std::vector<RenderedPage>& pages);

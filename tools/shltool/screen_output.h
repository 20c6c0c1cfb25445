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

/// The screen as 25 lines of UTF-8 text with 24-bit colour escape sequences (the VGA palette,
/// blink as blink), each line ended by a colour reset and LF.
std::string ScreenAnsi(const ScreenImage& screen);

/// A self-contained HTML page that shows the pages one under the other, each in its colours
/// with its characters in Unicode; title names the document (or the screen file).
std::string ScreenHtml(const std::string& title, const std::vector<RenderedPage>& pages);

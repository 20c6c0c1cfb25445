// A screen of the headless PC written out for people: as a PNG like real VGA text mode, as
// ANSI text for a terminal, and as a self-contained HTML page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document_view.h"
#include "vga_font.h"

/// The 16 colours of the VGA text palette as 0xRRGGBB; colour 6 is brown, not dark yellow.
constexpr uint32_t VGA_PALETTE[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

/// One page of a document as the shell shows it.
struct RenderedPage {
    ScreenImage screen;  ///< the screen while the shell waits on the page
    int page;            ///< 1-based
    int pages;           ///< how many pages the shell shows of the document
};

/// The screen as a PNG of 80x25 cells of cellWidth (9 or 8) by 16 dots: 720x400 or 640x400,
/// in the VGA palette. In 9-dot cells the ninth column repeats the eighth for the line-drawing
/// characters 0xC0-0xDF and is background for all others, as on the VGA. Blinking text is
/// shown in its visible phase. Returns the file's bytes; empty with error set on failure.
std::string ScreenPng(const ScreenImage& screen, const VgaFont& font, int cellWidth, std::string& error);

/// The screen as 25 lines of UTF-8 text with 24-bit colour escape sequences (the VGA palette,
/// blink as blink), each line ended by a colour reset and LF.
std::string ScreenAnsi(const ScreenImage& screen);

/// A self-contained HTML page that shows the pages one under the other, each in its colours
/// with its characters in Unicode; title names the document.
std::string ScreenHtml(const std::string& title, const std::vector<RenderedPage>& pages);

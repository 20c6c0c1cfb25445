// What a collection's catalogue and search read from a set: the text of each page of its
// documents as the shell shows it, in Unicode, and words folded so that a search ignores case
// and accents.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "document_view.h"

/// One page of a document, as the reader sees it in the document's window.
struct PageText {
    std::string stem;                ///< the document's file name, lower case, without extension
    int page;                        ///< 1-based, as the shell counts the pages it shows
    std::vector<std::string> lines;  ///< the window's rows in UTF-8, trailing blanks trimmed
};

/// Every page the shell shows of the set's menu and documents, in the menu's order. A
/// document that is missing or that the shell cannot show is left out.
std::vector<PageText> SetPages(const std::filesystem::path& set);

/// The set's title screen: its menu over its background, as the shell shows it first.
/// False when the set has no menu the shell can show.
bool TitleScreen(const std::filesystem::path& set, ScreenImage& screen);

/// The stem of the menu among the pages: its hits open the set's page without an address.
extern const char MENU_STEM[];

/// The code point a search compares for cp (lower case, without accents), or 0 when cp is
/// not part of a word. Covers ASCII and the letters of code page 437; the page's search
/// (catalogue/search.js) folds a query to the same code points.
uint32_t FoldForSearch(uint32_t cp);

/// A word of a page: its folded text, and where it is.
struct PageWord {
    std::string text;  ///< UTF-8, folded
    int line;          ///< index into PageText::lines
    int position;      ///< the word's number on the page, from 0
};

/// The words of a page, in order.
std::vector<PageWord> PageWords(const PageText& page);

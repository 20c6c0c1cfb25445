// Documents shown exactly as the shell shows them: the shell's own PrepareDocument and
// TextPresenter on the headless PC, with the document record set up as the menu loop sets it.
// Shared by check (where do a page's rows go?) and render (what does the page look like?).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/console.h"
#include "present/background.h"
#include "present/presenter_state.h"
#include "present/text_presenter.h"
#include "shell/document.h"

/// One 80x25 screen as video memory holds it: character, attribute per cell, row by row.
struct ScreenImage {
    uint8_t cells[SCREEN_BYTES];  ///< cell (x, y), 1-based, at ((y - 1) * 80 + x - 1) * 2
};

/// A document as the shell prepares it: its last byte replaced by the end-of-text NUL, its
/// CR LF pairs rewritten and its pages indexed.
struct PreparedDocument {
    std::vector<uint8_t> text;   ///< the loaded bytes, prepared in place
    uint32_t pages[PRESENTER_PAGES];  ///< offsets into text of pages entries 0..numPages
    int numPages = 0;            ///< number of ^EP codes that IndexPages counted
    std::string fatal;           ///< the shell's message when preparing ended the run, else ""
};

/// Prepares loaded bytes (at least one) with the shell's PrepareDocument.
PreparedDocument PrepareLikeTheShell(const std::string& loaded);

/// A document record over doc's text, with the shell's window and colours.
PresenterState DocumentRecord(PreparedDocument& doc);

/// How many pages the shell shows of doc in mode: the menu its first page only; a document
/// each page it indexes, or, without a page end, the one screen that it draws.
int ShownPageCount(const PreparedDocument& doc, PresenterMode mode);

/// How a headless presentation ended.
enum ViewEnd {
    VIEW_WAITING,   ///< the presenter waits for a key: the screen is what the user sees
    VIEW_RETURNED,  ///< the presenter returned without waiting (^XX, or the text's end)
    VIEW_FATAL,     ///< the shell ended the run with a fatal message
};

/// What a headless presentation left.
struct DocumentView {
    ViewEnd end;          ///< how it ended
    int turnsLeft;        ///< page turns not taken: the pages they were for were never reached
    std::string message;  ///< the shell's fatal message (line ends trimmed), for VIEW_FATAL
    ScreenImage screen;   ///< the screen at that moment
};

/// Shows record's (indexed) text as the shell shows a document: the background repainted
/// from background (BACKGROUND_SIZE, header included), then TextPresenter in mode, each of
/// the first pageTurns page ends answered with PgDn. Runs on a freshly reset headless PC.
DocumentView ViewDocument(PresenterState& record, const std::vector<uint8_t>& background, PresenterMode mode, int pageTurns);

/// The shell's mode for a resource file name: MODE_MENU for MENU.SHL (any case), MODE_READ
/// for every other document.
PresenterMode ShellModeFor(const std::string& fileName);

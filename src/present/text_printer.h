// The printer output: one marked-up document laid out line by line as the screen shows it,
// with a heading, separator lines between its pages, two pages to a sheet and form feeds.
#pragma once

#include "present/markup.h"
#include "present/presenter_state.h"

/// What TextPrinter returns.
constexpr int PRINT_DONE = 0,  // printed to its last page end, to ^XX or to the end of the text
    PRINT_STOPPED = 1,         // the user pressed Esc
    PRINT_FAILED = 2;          // the printer failed: the document did not arrive whole

/// Number of character positions in the line buffer; position p is paper column p + 1.
constexpr int PRINT_LINE_BUFFER = RUN_LIMIT;

/// Prints the document of state (indexed by IndexPages) from pages[0], using its left and
/// right window edges for wrapping and centring, to the printer (PrinterPrint, PrinterFormFeed).
/// The keyboard is polled before every run and every code, and whenever a key arrives while
/// the printer is not taking bytes: Esc stops at once, with the line being assembled unprinted
/// and no form feed; other keys are dropped. Returns PRINT_DONE once the printer has taken the
/// whole document, PRINT_STOPPED, or PRINT_FAILED as soon as the printer fails. A run of
/// RUN_LIMIT characters or more ends the program through ShellError. The record and the text
/// are only read.
int TextPrinter(PresenterState* state);

/// Sends one form feed (byte 12) to the printer.
void PrinterFormFeed();

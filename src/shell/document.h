// The document record: the window every document and dialogue screen is shown in, and a
// loaded document readied to be shown or printed.
#pragma once

#include <cstdint>

#include "machine/console.h"
#include "present/presenter_state.h"

/// The shell's window: a line's first character goes to column DOC_LEFT + 1, a run reaches
/// column DOC_RIGHT at most, each page starts on row DOC_TOP, and DOC_BOTTOM is handed on to
/// the footer line.
constexpr int16_t DOC_LEFT = 5, DOC_TOP = 3, DOC_RIGHT = 75, DOC_BOTTOM = 22;
/// The colours the menu and the dialogue screens start in: black on light grey.
constexpr PcColor DOC_BACK_COLOR = COLOR_LIGHTGRAY, DOC_TEXT_COLOR = COLOR_BLACK;

/// Sets the record's window to the shell's, and its colours to the ones its screens start in.
void SetDocumentWindow(PresenterState& record);

/// Readies record to show or print a loaded document: its text starts at buffer, the buffer's
/// last byte (size - 1) becomes the end-of-text NUL, and its pages are indexed. The window and
/// colours are left as they are.
void PrepareDocument(PresenterState& record, uint8_t* buffer, uint32_t size);

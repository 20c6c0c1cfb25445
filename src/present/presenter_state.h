// The record through which the driver hands a text and its window to the screen presenter and
// the printer output, and the page index that prepares a text for both.
#pragma once

#include <cstdint>

#include "machine/console.h"

constexpr int PRESENTER_PAGES = 40;  // entry 0 for the text's start, up to 39 page ends

/// One text and the window it is shown in. The record owns nothing: the text belongs to the
/// driver, lives for the whole run and is writable.
struct PresenterState {
    uint8_t* pages[PRESENTER_PAGES];  ///< page starts; entry 0 set by the driver, entry k (1..numPages)
                                      ///< by IndexPages, right after the k-th ^EP; later entries
                                      ///< are stale and never read
    uint8_t* text;                    ///< start of the whole document; set by the driver, read by nobody else
    int16_t left, top, right, bottom; ///< the window, 1-based: a line's first character goes to
                                      ///< column left + 1; right is the last column a run may
                                      ///< reach; top is the row of each page's first line;
                                      ///< bottom is only handed on to the footer line
    int8_t numPages;                  ///< number of ^EP codes, 0..39
    PcColor backColor, textColor;     ///< colours (0..15) set at the start and after footers
};

/// Rewrites every CR LF pair of the NUL-ended text at pages[0] into a space and LF, for good,
/// and records the page starts: pages[k] is the character right after the k-th ^EP, numPages the
/// number of ^EP codes. A 40th ^EP ends the run through ShellError. Indexing again is harmless.
void IndexPages(PresenterState* state);

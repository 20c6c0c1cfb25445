// The state of the PC model, for the host bindings. Above machine/ nothing includes this.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// What the display shows: video memory, cursor and cursor shape.
struct PcScreen {
    uint8_t cells[25 * 80 * 2];  ///< character, attribute per cell, row by row from the top left
    int cursorX;                 ///< 1..80
    int cursorY;                 ///< 1..25
    int cursorShape;             ///< CURSOR_HIDDEN or CURSOR_NORMAL
    /// The screen as the program last set it whole (cleared, or a full image written), before
    /// what it wrote over it: a screen reader's page tells the program's text from its backdrop.
    uint8_t backdrop[25 * 80 * 2];
};

/// The one video memory of the process.
PcScreen& PcVideo();
/// The current attribute byte.
uint8_t PcAttribute();

/// Appends key bytes to the keyboard queue (an extended key is 0 then its scan code).
void PcQueueKeys(const uint8_t* keys, int count);
/// Number of key bytes waiting.
int PcQueuedKeys();
/// Drops every waiting key byte.
void PcClearKeys();

/// Puts the PC back to its power-on state: blank screen in 0x07, cursor at 1,1 and shown,
/// attribute 0x07, no keys, empty far heap of the given capacity, printer stream idle, no file
/// error (lastFileErrno 0). The host's files are not part of it. For tests and tools.
void PcReset(uint32_t farCapacity);

/// Finds the file of the current directory that a DOS name stands for: the exact name when it
/// exists, else the one entry that matches it without regard to letter case. Names with a
/// directory part are used as given. Returns an empty string when there is none (or several).
std::string PcResolveName(const char* name);

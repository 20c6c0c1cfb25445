// The full-screen background image that every screen of the shell is painted over.
#pragma once

#include <cstdint>

#include "machine/console.h"

/// A background file: a header that is skipped, then one screen as video memory holds it.
constexpr uint32_t BACKGROUND_HEADER = 7;
constexpr uint32_t BACKGROUND_SIZE = BACKGROUND_HEADER + SCREEN_BYTES;

/// The loaded BKGND.SHL, header included. The driver sets it once, right after the file loads;
/// RestoreBackground and the screen presenter's page turns repaint from it.
extern uint8_t* backgroundImage;

/// Copies the 4000 bytes after the background's 7-byte header into video memory.
void RestoreBackground();

/*
 * Keeps the loaded background file and repaints the whole screen from it.
 */
#include "present/background.h"

uint8_t* backgroundImage = nullptr;

// Skips the file's header so only the screen bytes reach video memory.
void RestoreBackground() { ConWriteScreen(backgroundImage + BACKGROUND_HEADER, SCREEN_BYTES); }

// The two files the end-screen viewer shows.
//
// The screen file (ENDSCN.SCN) has the layout of the shell's background: a 7-byte header that
// is skipped, then 4000 bytes of character, attribute per cell, row by row; bytes after them
// are not used. The farewell file (LAST.SHL) holds one line of code page 437 text, at most 80
// characters, ended by CR, LF or the end of the file; what follows its line end is not used.
#pragma once

#include <cstdint>
#include <string>

#include "machine/console.h"

constexpr uint32_t END_SCREEN_HEADER = 7;                                    // bytes skipped
constexpr uint32_t END_SCREEN_FILE_SIZE = END_SCREEN_HEADER + SCREEN_BYTES;  // smallest valid file
constexpr int FAREWELL_MAX = 80;  // characters in the farewell line: one screen row

/// Reads the screen image of the named file into image. Returns "" on success, else the
/// message for the user (one line, ending in LF).
std::string ReadEndScreen(const char* name, uint8_t image[SCREEN_BYTES]);

/// Reads the farewell line of the named file into line, without its line end. Returns "" on
/// success, else the message for the user (one line, ending in LF).
std::string ReadFarewell(const char* name, std::string& line);

// The document record: a loaded document readied to be shown or printed.
#pragma once

#include <cstdint>

/// Readies the document record to show or print a loaded document: the text starts at buffer,
/// its last byte becomes the end-of-text NUL, and its pages are indexed.
void PrepareDocument(uint8_t* buffer, uint32_t size);

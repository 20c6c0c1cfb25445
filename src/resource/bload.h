// Loading resource files whole into far memory, raw or from a compressed container.
#pragma once

#include <cstdint>

/// Loads the file name of the current directory into far memory. When *slot is null a new
/// block is allocated and stored there; otherwise the raw file is read into *slot's block.
/// Returns the number of data bytes loaded, 0 when the file cannot be loaded.
uint32_t BLoad(const char* name, uint8_t** slot);

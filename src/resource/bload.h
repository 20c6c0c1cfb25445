// Loading resource files whole into far memory, raw or from a compressed container.
#pragma once

#include <cstdint>

/// Loads the file name of the current directory into far memory. When *slot is null a new
/// block is allocated and stored there; otherwise the raw file is read into *slot's block.
/// Returns the number of data bytes loaded, 0 when the file cannot be loaded.
uint32_t BLoad(const char* name, uint8_t** slot);

/// Reads exactly length bytes from the open file into destination with one read. Returns 1
/// when all of them were read, else 0. A length above 65535 is fatal.
int CA_FarRead(int handle, uint8_t* destination, uint32_t length);

/// Reads the whole file into *slot's block, allocating it when *slot is null. Returns 1 on
/// success, 0 when the file cannot be opened or read whole. When length is not null it
/// receives the file's length as read (the size of a block allocated here).
int LoadWholeFile(const char* name, uint8_t** slot, uint32_t* length = nullptr);

/// Length of the named file in bytes, 0 when it cannot be opened.
uint32_t FileSizeByName(const char* name);

// The file routines below both loaders: whole files and exact reads into far memory.
#pragma once

#include <cstdint>

/// Reads exactly length bytes from the open file into destination with one read. Returns 1
/// when all of them were read, else 0. A length above SEGMENT_LIMIT is fatal.
int CA_FarRead(int handle, uint8_t* destination, uint32_t length);

/// Reads the whole file into *slot's block, allocating it when *slot is null. Returns 1 on
/// success, 0 when the file cannot be opened or read whole. When length is not null it
/// receives the file's length as read (the size of a block allocated here).
int LoadWholeFile(const char* name, uint8_t** slot, uint32_t* length = nullptr);

/// Length of the named file in bytes, 0 when it cannot be opened.
uint32_t FileSizeByName(const char* name);

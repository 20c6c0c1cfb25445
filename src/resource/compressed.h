// The compressed containers "COMP" and "CMP1" on the path of BLoad.
#pragma once

#include <cstdint>

#include "resource/container.h"

/// The compressed path of BLoad: file is open just after the four magic bytes. Stores a new
/// block (or null) in *slot and returns BLoad's result: expandedSize once the output block is
/// granted, else 0. Unsupported containers and methods end the process.
uint32_t BLoadCompressed(int file, ContainerKind kind, const char* name, uint8_t** slot);

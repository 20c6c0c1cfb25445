// The compressed containers "COMP" and "CMP1".
#pragma once

#include <cstdint>

/// Which magic BLoad found.
enum ContainerKind { CONTAINER_COMP, CONTAINER_CMP1 };

/// The compressed path of BLoad: file is open just after the four magic bytes. Stores a new
/// block in *slot and returns BLoad's result.
uint32_t BLoadCompressed(int file, ContainerKind kind, const char* name, uint8_t** slot);

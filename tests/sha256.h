// SHA-256, for checking decoded fixtures against their published digests.
#pragma once

#include <string>

/// The SHA-256 digest of bytes as 64 lower-case hex digits.
std::string Sha256Hex(const std::string& bytes);

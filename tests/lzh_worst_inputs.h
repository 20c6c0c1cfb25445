// Inputs on which a hash-chain packer does worst: runs, short periods, two-letter noise and
// prefixes that all share one hash. The packer's tests and benchmarks share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// A worst input by name, n bytes long: "zeros" (0x00 throughout), "abab" ("abab..."),
/// "ab-random" ('a' or 'b' at random) or "collide" (3-byte tokens whose prefixes all hash
/// alike in the packer's match finder, in random order). Empty for any other name.
std::vector<uint8_t> LzhWorstInput(const std::string& name, size_t n);

/// The names LzhWorstInput knows, in the order the figures list them.
inline constexpr const char* LZH_WORST_INPUTS[] = {"zeros", "abab", "ab-random", "collide"};

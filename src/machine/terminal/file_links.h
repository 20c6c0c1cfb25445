// Where a path that may be a symbolic link leads, for writers that create what it names.
#pragma once

#include <string>

/// How many symbolic links a path may pass through before it counts as a loop (Linux's limit).
constexpr int MAX_SYMBOLIC_LINKS = 40;

/// Where writing to path lands: path itself, or for a symbolic link the file it leads to,
/// followed link by link, so that a link to a file not made yet names where to make it (as a
/// shell's ">" or ">>" makes it). Returns false with errno set when a link cannot be read, or
/// ELOOP after MAX_SYMBOLIC_LINKS links.
bool FollowLinks(const std::string& path, std::string& target);

// DOS file names on a system that tells letter case apart: which directory entry a name stands
// for. The shell's file services and shltool's checks find files by these same rules.
#pragma once

#include <string>
#include <vector>

/// True when the two names are equal without regard to the case of the letters A to Z.
bool SameDosName(const std::string& a, const std::string& b);

/// The entries that name matches without regard to letter case, in the order given.
std::vector<std::string> DosNameMatches(const std::string& name, const std::vector<std::string>& entries);

/// Which of a directory's entries a DOS name stands for: the exact name when it is among them,
/// else the one entry that matches it without regard to letter case. Empty when there is none,
/// or when several match and none exactly: DOS could never have held two such names.
std::string PickDosName(const std::string& name, const std::vector<std::string>& entries);

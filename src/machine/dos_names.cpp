/*
 * Matches DOS names to directory entries without regard to letter case. SameDosName compares two
 * names, and DosNameMatches filters a list with it. PickDosName prefers an exact entry and
 * otherwise accepts a case-blind match only when exactly one entry gives it.
 */
#include "machine/dos_names.h"

#include <algorithm>

namespace {

// Only ASCII a to z are folded; bytes above 127 compare as they are.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

bool SameDosName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

std::vector<std::string> DosNameMatches(const std::string& name, const std::vector<std::string>& entries) {
    std::vector<std::string> matches;
    for (const auto& entry : entries)
        if (SameDosName(entry, name)) matches.push_back(entry);
    return matches;
}

std::string PickDosName(const std::string& name, const std::vector<std::string>& entries) {
    if (std::find(entries.begin(), entries.end(), name) != entries.end()) return name;
    std::vector<std::string> matches = DosNameMatches(name, entries);
    return matches.size() == 1 ? matches[0] : std::string();
}

// Publishing a set for the web, in the pieces that shltool web and shltool collection share.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

/// Where the web edition is, or an empty path with what was looked at in tried.
std::filesystem::path FindWebEdition(std::string& tried);

/// Checks set as shltool web does before publishing it, with the report on standard output:
/// EXIT_DONE when it may be published, EXIT_BAD_INPUT for problems, EXIT_USAGE when it
/// cannot be read.
int CheckForWeb(const std::filesystem::path& set);

/// The set's programs (its game, its end-screen viewer) that the page runs in the DOS emulator.
std::vector<std::string> EmulatedPrograms(const std::filesystem::path& set);

/// Writes the page's files (page is the web edition) into out, the emulator among them when
/// withEmulator, and the licences. Prints why and returns EXIT_USAGE when it cannot.
int PublishPage(const std::filesystem::path& page, const std::filesystem::path& out, bool withEmulator);

/// How a set is published.
struct PublishOptions {
    std::string title;              ///< the page's title and heading; "" for the game's name from NAME.SHL
    bool overwrite = false;         ///< out may hold files, whose entries of the same names are replaced
    bool skipOutsideLinks = false;  ///< a link that leads outside the set is left out with a note, not refused
    std::string url;                ///< where the folder will live, ending in '/'; "" when not known
};

/// Writes set's files and their list into out, with the page: its own copy when pageAddress
/// is empty, else an index.html that loads the page's files from pageAddress (relative to out,
/// ending in '/'), where PublishPage put them once for many sets. The new folder takes out's
/// place whole or not at all. Prints why and returns EXIT_USAGE when it cannot.
int PublishSet(const std::filesystem::path& set, const std::filesystem::path& out, const std::filesystem::path& page,
               const std::string& pageAddress, const PublishOptions& options = {});

/// The page's index.html (page is the web edition) with every address of a file of the page
/// made to start with pageAddress, so that it shows the set of its own folder with the page's
/// files from another. On failure returns false with the reason in error.
bool SharedPageIndex(const std::filesystem::path& page, const std::string& pageAddress, std::string& html,
                     std::string& error);

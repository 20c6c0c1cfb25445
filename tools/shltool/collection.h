// shltool collection: what its command, its search index and its catalogue page share.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "collection_text.h"

/// A set of the collection as the catalogue and the search show it.
struct CollectedSet {
    std::string folder;           ///< its folder in the collection, safe in an address
    std::string name;             ///< its name: the name of the folder it was published from
    std::string firstLine;        ///< the first line of text of its menu
    std::vector<PageText> pages;  ///< every page of its documents
};

/// Where the catalogue's files go in the collection, and the shared page's folder.
constexpr char CATALOGUE_FOLDER[] = "catalogue";
constexpr char SHARED_PAGE_FOLDER[] = "page";
constexpr char CARDS_FOLDER[] = "cards";
constexpr char SEARCH_FOLDER[] = "search";

/// How the search index is split; the catalogue page hands it to the search script.
struct SearchLayout {
    int buckets = 1;         ///< term files t0.json ... : a term is in bucket FNV-1a(term) % buckets
    int pagesPerChunk = 8;   ///< page files p0.json ... : page k is in chunk k / pagesPerChunk
    int positionsKept = 8;   ///< the most places of one term on one page that the index keeps
    int pages = 0;           ///< how many pages the index holds
};

/// Writes the search index of sets into folder (emptied first): the page files and the term
/// files. On failure returns false with the reason in error.
bool WriteSearchIndex(const std::filesystem::path& folder, const std::vector<CollectedSet>& sets, SearchLayout& layout,
                      std::string& error);

/// The catalogue page (OUT/index.html): a card for each set, linking to its page, and the
/// search box.
std::string CatalogueHtml(const std::string& title, const std::vector<CollectedSet>& sets, const SearchLayout& layout);


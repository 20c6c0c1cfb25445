// The search index of a collection: split into files so that a query in the browser fetches
// only the term files of its words and the page files of the hits it shows. Term files hold,
// for each word, the pages it is on and where on them; page files hold the pages' lines.
#include <algorithm>
#include <map>

#include "collection.h"
#include "shltool.h"

namespace fs = std::filesystem;

namespace {

/// About this many bytes in a term file: a few gzip-compressed kilobytes to fetch per word.
constexpr size_t BUCKET_BYTES = 24 * 1024;
constexpr int MOST_BUCKETS = 1 << 16;

/// The search script's hash of a term (search.js bucketOf): 32-bit FNV-1a over its UTF-8.
uint32_t Fnv1a(const std::string& text) {
    uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

}  // namespace

bool WriteSearchIndex(const fs::path& folder, const std::vector<CollectedSet>& sets, SearchLayout& layout,
                      std::string& error) {
    std::error_code code;
    fs::remove_all(folder, code);
    fs::create_directories(folder, code);
    if (code) {
        error = "cannot make " + folder.string() + ": " + code.message();
        return false;
    }
    // Each term's postings: for each page, [page, count, line, position, ...], the places cut
    // at positionsKept.
    std::map<std::string, std::string> postings;
    std::vector<std::string> chunk;
    int page = 0;
    auto flushChunk = [&](bool last) {
        if (chunk.empty() || (!last && static_cast<int>(chunk.size()) < layout.pagesPerChunk)) return true;
        std::string json = "[";
        for (size_t i = 0; i < chunk.size(); ++i) {
            if (i) json += ",\n";
            json += chunk[i];
        }
        json += "]\n";
        const int number = (page - 1) / layout.pagesPerChunk;
        chunk.clear();
        return WriteWholeFile((folder / ("p" + std::to_string(number) + ".json")).string(), json, error);
    };
    for (const CollectedSet& set : sets)
        for (const PageText& text : set.pages) {
            std::string lines;
            for (const auto& line : text.lines) {
                if (!lines.empty()) lines += ",";
                lines += JsonString(line);
            }
            chunk.push_back("{\"s\":" + JsonString(set.folder) + ",\"n\":" + JsonString(set.name) + ",\"d\":" +
                            JsonString(text.stem) + ",\"p\":" + std::to_string(text.page) + ",\"l\":[" + lines + "]}");
            std::map<std::string, std::vector<const PageWord*>> places;
            const std::vector<PageWord> words = PageWords(text);
            for (const PageWord& word : words) places[word.text].push_back(&word);
            for (const auto& [term, at] : places) {
                std::string& list = postings[term];
                if (!list.empty()) list += ",";
                list += std::to_string(page) + "," + std::to_string(at.size());
                const size_t kept = std::min(at.size(), static_cast<size_t>(layout.positionsKept));
                for (size_t i = 0; i < kept; ++i) {
                    list += ',';
                    list += std::to_string(at[i]->line);
                    list += ',';
                    list += std::to_string(at[i]->position);
                }
            }
            ++page;
            if (!flushChunk(false)) return false;
        }
    if (!flushChunk(true)) return false;
    layout.pages = page;

    size_t total = 0;
    for (const auto& [term, list] : postings) total += term.size() + list.size() + 8;
    layout.buckets = 1;
    while (layout.buckets < MOST_BUCKETS && total / static_cast<size_t>(layout.buckets) > BUCKET_BYTES) layout.buckets *= 2;
    std::vector<std::string> buckets(static_cast<size_t>(layout.buckets));
    for (const auto& [term, list] : postings) {
        std::string& bucket = buckets[Fnv1a(term) % static_cast<uint32_t>(layout.buckets)];
        bucket += bucket.empty() ? "{" : ",\n";
        bucket += JsonString(term) + ":[" + list + "]";
    }
    for (size_t b = 0; b < buckets.size(); ++b) {
        const std::string json = buckets[b].empty() ? "{}\n" : buckets[b] + "}\n";
        if (!WriteWholeFile((folder / ("t" + std::to_string(b) + ".json")).string(), json, error)) return false;
    }
    return true;
}

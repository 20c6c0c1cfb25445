// The catalogue page of a collection, and the page of a set that shares the page's files.
#include <filesystem>
#include <set>

#include "collection.h"
#include "screen_output.h"
#include "shltool.h"
#include "web_publish.h"

namespace fs = std::filesystem;

// Builds the whole catalogue page as one string. The title is escaped twice, once for the tab and
// once for the heading. The sentence after it reads "1 set" for one set and "N sets" otherwise, so
// zero sets give "0 sets". The search section starts hidden. The layout's four numbers go into a
// JSON block that the page's scripts can find by its id "search-layout".
std::string CatalogueHtml(const std::string& title, const std::vector<CollectedSet>& sets, const SearchLayout& layout) {
    // Every catalogue asset is addressed relative to the page, through this folder, so the page
    // keeps working wherever the folder tree is served.
    const std::string catalogue = std::string(CATALOGUE_FOLDER) + "/";
    std::string html =
        "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>" + HtmlEscaped(title) + "</title>\n"
        "<link rel=\"icon\" href=\"data:,\">\n"
        "<link rel=\"stylesheet\" href=\"" + catalogue + "catalogue.css\">\n"
        "<script type=\"module\" src=\"" + catalogue + "catalogue.js\"></script>\n"
        "<script type=\"application/json\" id=\"search-layout\">{\"buckets\":" + std::to_string(layout.buckets) +
        ",\"pagesPerChunk\":" + std::to_string(layout.pagesPerChunk) + ",\"positionsKept\":" +
        std::to_string(layout.positionsKept) + ",\"pages\":" + std::to_string(layout.pages) + "}</script>\n"
        "</head>\n<body>\n<header>\n<h1>" + HtmlEscaped(title) + "</h1>\n<p>" + std::to_string(sets.size()) +
        (sets.size() == 1 ? " set" : " sets") + "; choose one to open it in the page.</p>\n</header>\n"
        "<section id=\"search\" class=\"search\" aria-labelledby=\"search-heading\" hidden>\n"
        "<h2 id=\"search-heading\">Search every document</h2>\n"
        "<form id=\"search-form\" role=\"search\">\n"
        "<label for=\"query\">Words, or a phrase in quotes</label>\n"
        "<input id=\"query\" type=\"search\" autocomplete=\"off\" spellcheck=\"false\">\n"
        "<button type=\"submit\">Search</button>\n</form>\n"
        "<p id=\"search-status\" role=\"status\" aria-live=\"polite\"></p>\n"
        "<ol id=\"hits\" class=\"hits\" aria-label=\"Pages found\"></ol>\n</section>\n"
        "<main>\n<h2 id=\"sets-heading\">The sets</h2>\n<ul class=\"cards\" aria-labelledby=\"sets-heading\">\n";
    // A set's folder is made of letters, digits, '.', '_' and '-' only: an address as it is.
    for (const CollectedSet& set : sets) {
        // Each card links to the set's folder/index.html and shows that folder's PNG from the
        // cards folder. The name and first line are escaped; the folder goes in as it is. The
        // image's alt text is empty because the name follows it as text.
        html += "<li class=\"card\"><a href=\"" + set.folder + "/index.html\">" + "<img src=\"" + catalogue +
                CARDS_FOLDER + "/" + set.folder +
                ".png\" alt=\"\" width=\"320\" height=\"200\" loading=\"lazy\" decoding=\"async\">"
                "<span class=\"name\">" + HtmlEscaped(set.name) + "</span><span class=\"line\">" + HtmlEscaped(set.firstLine) +
                "</span></a></li>\n";
    }
    html += "</ul>\n</main>\n</body>\n</html>\n";
    return html;
}

bool SharedPageIndex(const fs::path& page, const std::string& pageAddress, std::string& html, std::string& error) {
    std::string original;
    // SIZE_MAX sets no size limit on the read.
    if (!ReadWholeFile((page / "index.html").string(), SIZE_MAX, original, error)) return false;
    // The names an address of the page may start with: its files and its folders.
    std::set<std::string> pageNames;
    std::error_code code;
    // The loop stops at the first listing error, which the check below then reports.
    for (fs::directory_iterator it(page, code), end; !code && it != end; it.increment(code))
        pageNames.insert(it->path().filename().string());
    // Without this, links to "index.html" would be sent to the shared page instead of the set's
    // own page.
    pageNames.erase("index.html");  // the set's own page, at its own addresses
    if (code) {
        error = "cannot list " + page.string() + ": " + code.message();
        return false;
    }
    // html is touched only after the read and the listing have both succeeded.
    html.clear();
    size_t at = 0;
    for (;;) {
        // An attribute that holds an address: href="..." or src="...".
        size_t next = std::string::npos, valueAt = 0;
        // The leading space keeps names such as data-src= from matching. The two patterns can
        // never match at the same place, so the earlier match alone decides which one applies.
        for (const char* attribute : {" href=\"", " src=\""}) {
            const size_t found = original.find(attribute, at);
            if (found < next) {
                next = found;
                valueAt = found + std::char_traits<char>::length(attribute);
            }
        }
        if (next == std::string::npos) break;
        const size_t valueEnd = original.find('"', valueAt);
        if (valueEnd == std::string::npos) break;
        const std::string value = original.substr(valueAt, valueEnd - valueAt);
        // The part before the first '/', '?' or '#'. An empty value gives an empty part, which no
        // directory entry can match.
        const std::string first = value.substr(0, value.find_first_of("/?#"));
        // Copies everything from at up to the value, including the attribute itself.
        html.append(original, at, valueAt - at);
        if (pageNames.count(first) != 0) html += pageAddress;
        html += value;
        // Leaving at on the closing quote means the quote is copied with the next piece of text.
        at = valueEnd;
    }
    html.append(original, at, std::string::npos);
    return true;
}

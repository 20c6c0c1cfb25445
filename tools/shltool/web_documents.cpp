// The documents beside the page as plain HTML: each page's text as the shell shows it (the
// shell's own presenter on the headless PC, as shltool render draws it), for readers without
// the page's script, text browsers and search engines; the sitemap; and index.html made the
// set's own, with the documents the page's addresses name.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <initializer_list>

#include "document_view.h"
#include "machine/cp437.h"
#include "present/markup.h"
#include "screen_output.h"
#include "shell/menu.h"
#include "shell/shell_data.h"
#include "shltool.h"
#include "web_site.h"

namespace fs = std::filesystem;

namespace {

/// The documents the menu shows, in the menu's order, with the choice that shows each.
struct MenuDocument {
    ResourceId id;
    int choice;
};
constexpr MenuDocument MENU_DOCUMENTS[] = {
    {RES_QUICK, MENU_QUICK}, {RES_INSTRUCT, MENU_INSTRUCT}, {RES_PRODUCTS, MENU_PRODUCTS}};

/// How many characters of the first document describe the set in a preview.
constexpr size_t DESCRIPTION_LENGTH = 200;

/// A screen as video mode 3 leaves it, for a set without a usable background.
constexpr uint8_t PLAIN_CELL = ' ', PLAIN_ATTRIBUTE = 0x07;

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// One page's rows of the document window, as text and as coloured HTML.
struct PageRows {
    std::vector<std::string> text, html;
    std::vector<bool> heading;  ///< the row is a centred line of the page's markup
};

/// A document of the set, prepared and shown page by page as the shell shows it.
struct ShownDocument {
    bool loaded = false;
    std::string file;  ///< as found in the set
    std::vector<PageRows> pages;
};

/// The visible text (UTF-8, spaces trimmed) of each line of page k of doc that holds ^CE: what
/// the markup makes a heading.
std::vector<std::string> CentredLines(const PreparedDocument& doc, int k) {
    const size_t from = doc.pages[k];
    const size_t to = k < doc.numPages ? doc.pages[k + 1] : doc.text.size();
    std::vector<std::string> lines;
    std::string line;
    bool centred = false;
    for (size_t i = from; i <= to; ++i) {
        const uint8_t c = i < to ? doc.text[i] : '\n';
        if (c == '\n' || c == 0) {
            if (centred && !Trimmed(line).empty()) lines.push_back(Trimmed(line));
            line.clear();
            centred = false;
            if (c == 0) break;
        } else if (c == MARKUP_CARET && i + 2 < to) {
            const MarkupCode code = CodeOf(&doc.text[i + 1]);
            centred = centred || code == CODE_CE;
            i += 2 + static_cast<size_t>(CodeArgCount(code));
        } else {
            AppendUtf8(line, Cp437ToUnicode(c));
        }
    }
    return lines;
}

std::vector<uint8_t> LoadBackgroundOf(const fs::path& set) {
    const FoundFile found = FindLikeTheShell(set.string(), "BKGND.SHL");
    std::string loaded, error;
    std::vector<uint8_t> image;
    if (!found.path.empty() && LoadResourceFile(found.path, loaded, error) && loaded.size() >= BACKGROUND_SIZE) {
        image.assign(loaded.begin(), loaded.begin() + BACKGROUND_SIZE);
        return image;
    }
    image.assign(BACKGROUND_SIZE, 0);
    for (size_t i = BACKGROUND_HEADER; i < BACKGROUND_SIZE; i += 2) {
        image[i] = PLAIN_CELL;
        image[i + 1] = PLAIN_ATTRIBUTE;
    }
    return image;
}

/// The pages of the set's file name as the shell shows them in mode, or none when the set has
/// no such file or the shell would stop on it.
ShownDocument ShowDocument(const fs::path& set, const std::string& name, PresenterMode mode,
                           const std::vector<uint8_t>& background) {
    ShownDocument shown;
    const FoundFile found = FindLikeTheShell(set.string(), name);
    std::string loaded, error;
    if (found.path.empty() || !LoadResourceFile(found.path, loaded, error) || loaded.empty()) return shown;
    PreparedDocument doc = PrepareLikeTheShell(loaded);
    if (!doc.fatal.empty()) return shown;
    shown.file = fs::path(found.path).filename().string();
    const int count = ShownPageCount(doc, mode);
    for (int page = 0; page < count; ++page) {
        PresenterState record = DocumentRecord(doc);
        const DocumentView view = ViewDocument(record, background, mode, page);
        if (view.end == VIEW_FATAL || view.turnsLeft > 0) return {};
        const std::vector<std::string> centred = CentredLines(doc, std::min(page, doc.numPages));
        PageRows rows;
        for (int y = record.top; y <= record.bottom; ++y) {
            const int last = ScreenRowEnd(view.screen, y, record.left + 1, record.right);
            rows.text.push_back(ScreenRowText(view.screen, y, record.left + 1, last));
            rows.html.push_back(ScreenRowHtml(view.screen, y, record.left + 1, last));
            const std::string text = Trimmed(rows.text.back());
            rows.heading.push_back(!text.empty() && std::find(centred.begin(), centred.end(), text) != centred.end());
        }
        // The blank rows above and below the text carry nothing for a reader.
        while (!rows.text.empty() && rows.text.back().empty()) {
            rows.text.pop_back();
            rows.html.pop_back();
            rows.heading.pop_back();
        }
        const auto first = std::find_if(rows.text.begin(), rows.text.end(), [](const auto& t) { return !t.empty(); });
        const auto skip = first - rows.text.begin();
        rows.text.erase(rows.text.begin(), first);
        rows.html.erase(rows.html.begin(), rows.html.begin() + skip);
        rows.heading.erase(rows.heading.begin(), rows.heading.begin() + skip);
        shown.pages.push_back(std::move(rows));
    }
    shown.loaded = true;
    return shown;
}

/// The first heading of a shown document, or "".
std::string FirstHeading(const ShownDocument& shown) {
    for (const auto& page : shown.pages)
        for (size_t row = 0; row < page.text.size(); ++row)
            if (page.heading[row]) return Trimmed(page.text[row]);
    return {};
}

std::string DocumentPageFile(const WebDocument& doc) {
    return std::string(WEB_DOCUMENTS_FOLDER) + "/" + doc.address + ".html";
}

/// The HTML page of one document.
std::string DocumentHtml(const WebSite& site, const WebDocument& doc, const ShownDocument& shown) {
    const std::string shell = "../index.html#" + doc.address + "/";
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
                      HtmlEscaped(doc.heading + " - " + site.name) + "</title>\n";
    if (!site.url.empty())
        out += "<link rel=\"canonical\" href=\"" + HtmlEscaped(SiteAddress(site, DocumentPageFile(doc))) + "\">\n";
    // The reader's choice of the document's colours works without a script: a check box and
    // the rules that only apply while it is checked.
    out += "<style>\n"
           "@font-face { font-family: \"VGA\"; src: url(\"../vga9.ttf\"); }\n"
           "body { margin: 1em; font-family: sans-serif; }\n"
           ".text { display: inline-block; padding: 0.5em 1em; }\n"
           ".text pre, .text h3 { font-family: \"VGA\", monospace; font-size: 1em; font-weight: normal;\n"
           "  line-height: 1.25; margin: 0; white-space: pre; }\n"
           ".text h3 { font-weight: bold; }\n"
           "#colours:checked ~ main .text { background: #AAAAAA; }\n"
           "#colours:checked ~ main .text h3 { font-weight: normal; }\n";
    out += HtmlColourRules("#colours:checked ~ main .text ");
    out += "</style>\n</head>\n<body>\n"
           "<input type=\"checkbox\" id=\"colours\"> <label for=\"colours\">The document's colours</label>\n"
           "<main>\n<h1>" + HtmlEscaped(doc.heading) + "</h1>\n<p>" + HtmlEscaped(site.name) +
           ": <a href=\"" + shell + "1\">read it in the shell</a>, or <a href=\"../index.html\">the shell's menu</a>.</p>\n";
    const int pages = static_cast<int>(shown.pages.size());
    for (int page = 1; page <= pages; ++page) {
        const std::string id = "page-" + std::to_string(page);
        out += "<section id=\"" + id + "\" aria-labelledby=\"" + id + "-title\">\n<h2 id=\"" + id + "-title\">Page " +
               std::to_string(page) + " of " + std::to_string(pages) + "</h2>\n<p><a href=\"" + shell +
               std::to_string(page) + "\">This page in the shell</a></p>\n<div class=\"text\">\n";
        const PageRows& rows = shown.pages[page - 1];
        // Headings as headings, the rows between them as preformatted text.
        bool inPre = false;
        for (size_t row = 0; row < rows.text.size(); ++row) {
            if (rows.heading[row]) {
                if (inPre) out += "</pre>\n";
                inPre = false;
                out += "<h3>" + rows.html[row] + "</h3>\n";
            } else {
                // The parser drops a line end right after <pre>: this one, not a blank first row.
                out += inPre ? "\n" : "<pre>\n";
                inPre = true;
                out += rows.html[row];
            }
        }
        if (inPre) out += "</pre>\n";
        out += "</div>\n</section>\n";
    }
    out += "</main>\n</body>\n</html>\n";
    return out;
}

/// Replaces the first span of text from `from` to `to` (both included) with `with`; false when
/// there is none.
bool Replace(std::string& text, const std::string& from, const std::string& to, const std::string& with) {
    const size_t start = text.find(from);
    const size_t end = start == std::string::npos ? start : text.find(to, start);
    if (end == std::string::npos) return false;
    text.replace(start, end + to.size() - start, with);
    return true;
}

/// Inserts with before the first of the markers that text holds; false when it holds none.
bool InsertBefore(std::string& text, std::initializer_list<const char*> markers, const std::string& with) {
    for (const char* marker : markers)
        if (const size_t at = text.find(marker); at != std::string::npos) {
            text.insert(at, with);
            return true;
        }
    return false;
}

}  // namespace

std::string SiteAddress(const WebSite& site, const std::string& relative) { return site.url + relative; }

bool MenuScreen(const WebSite& site, ScreenImage& screen) {
    const std::vector<uint8_t> background = LoadBackgroundOf(site.set);
    const FoundFile found = FindLikeTheShell(site.set.string(), RESOURCE_NAMES[RES_MENU]);
    std::string loaded, error;
    if (found.path.empty() || !LoadResourceFile(found.path, loaded, error) || loaded.empty()) return false;
    PreparedDocument doc = PrepareLikeTheShell(loaded);
    if (!doc.fatal.empty()) return false;
    PresenterState record = DocumentRecord(doc);
    const DocumentView view = ViewDocument(record, background, MODE_MENU, 0);
    screen = view.screen;
    return view.end == VIEW_WAITING;
}

bool ReadWebSite(WebSite& site, std::string& error) {
    const std::vector<uint8_t> background = LoadBackgroundOf(site.set);
    if (site.name.empty()) site.name = FirstHeading(ShowDocument(site.set, RESOURCE_NAMES[RES_MENU], MODE_MENU, background));
    if (site.name.empty()) {
        const FoundFile found = FindLikeTheShell(site.set.string(), RESOURCE_NAMES[RES_NAME]);
        std::string name;
        if (!found.path.empty() && LoadResourceFile(found.path, name, error)) site.name = Trimmed(name);
        error.clear();
    }
    const uint8_t corner = background[BACKGROUND_HEADER + 1];
    site.themeColour = HtmlColour(VGA_PALETTE[(corner >> 4) & 0x07]);
    if (site.name.empty()) site.name = fs::absolute(site.set).lexically_normal().parent_path().filename().string();
    for (const MenuDocument& menu : MENU_DOCUMENTS) {
        const std::string name = RESOURCE_NAMES[menu.id];
        const ShownDocument shown = ShowDocument(site.set, name, MODE_READ, background);
        if (!shown.loaded) continue;
        WebDocument doc;
        doc.file = shown.file;
        doc.address = Lower(name.substr(0, name.find('.')));
        doc.menuKey = std::to_string(menu.choice);
        doc.heading = FirstHeading(shown);
        if (doc.heading.empty()) doc.heading = name;
        doc.pages = static_cast<int>(shown.pages.size());
        if (site.description.empty()) {
            for (const auto& page : shown.pages)
                for (size_t row = 0; row < page.text.size() && site.description.size() <= DESCRIPTION_LENGTH; ++row) {
                    const std::string text = Trimmed(page.text[row]);
                    if (page.heading[row] || text.empty()) continue;
                    site.description += (site.description.empty() ? "" : " ") + text;
                }
        }
        site.documents.push_back(doc);
    }
    if (site.description.size() > DESCRIPTION_LENGTH) {
        const size_t cut = site.description.rfind(' ', DESCRIPTION_LENGTH);
        site.description = site.description.substr(0, cut == std::string::npos ? DESCRIPTION_LENGTH : cut) + " ...";
    }
    return true;
}

bool WriteDocumentPages(const WebSite& site, std::string& error) {
    const std::vector<uint8_t> background = LoadBackgroundOf(site.set);
    if (!MakeSiteFolder(site, WEB_DOCUMENTS_FOLDER, error)) return false;
    for (const WebDocument& doc : site.documents) {
        const ShownDocument shown = ShowDocument(site.set, doc.file, MODE_READ, background);
        if (!WriteSiteFile(site, DocumentPageFile(doc), DocumentHtml(site, doc, shown), error))
            return false;
    }
    if (site.url.empty()) return true;
    std::string sitemap = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<urlset xmlns=\"http://www.sitemaps.org/schemas/sitemap/0.9\">\n";
    sitemap += "<url><loc>" + HtmlEscaped(SiteAddress(site, "")) + "</loc></url>\n";
    for (const WebDocument& doc : site.documents)
        sitemap += "<url><loc>" + HtmlEscaped(SiteAddress(site, DocumentPageFile(doc))) + "</loc></url>\n";
    sitemap += "</urlset>\n";
    return WriteSiteFile(site, WEB_SITEMAP_FILE, sitemap, error);
}

namespace {

/// A preload for each file the shell loads before its first screen, under the name the set
/// holds it by (the name the page fetches from the set's list), so that they come with the
/// page's own files instead of after its program has started and read the list.
std::string StartFilePreloads(const WebSite& site) {
    std::string links;
    for (const char* name : RESOURCE_NAMES) {
        const FoundFile found = FindLikeTheShell(site.set.string(), name);
        if (found.path.empty()) continue;
        links += "<link rel=\"preload\" href=\"" + HtmlEscaped(fs::path(found.path).filename().string()) +
                 "\" as=\"fetch\" crossorigin>\n";
    }
    return links;
}

}  // namespace

bool WriteIndexHead(const WebSite& site, std::string& error) {
    const std::string path = (site.out / "index.html").string();
    std::string page;
    if (!ReadWholeFile(path, SIZE_MAX, page, error)) return false;
    const std::string card = SiteAddress(site, WEB_CARD_FILE);
    std::string head = "<title>" + HtmlEscaped(site.name) + "</title>";
    std::string meta =
        "<meta name=\"description\" content=\"" + HtmlEscaped(site.description) + "\">\n"
        "<meta property=\"og:type\" content=\"website\">\n"
        "<meta property=\"og:title\" content=\"" + HtmlEscaped(site.name) + "\">\n"
        "<meta property=\"og:description\" content=\"" + HtmlEscaped(site.description) + "\">\n";
    if (!site.url.empty()) meta += "<meta property=\"og:url\" content=\"" + HtmlEscaped(site.url) + "\">\n";
    meta += "<meta name=\"theme-color\" content=\"" + site.themeColour + "\">\n";
    if (site.card) {
        meta += "<meta property=\"og:image\" content=\"" + HtmlEscaped(card) + "\">\n"
                "<meta property=\"og:image:width\" content=\"" + std::to_string(WEB_CARD_WIDTH) + "\">\n"
                "<meta property=\"og:image:height\" content=\"" + std::to_string(WEB_CARD_HEIGHT) + "\">\n"
                "<meta name=\"twitter:card\" content=\"summary_large_image\">\n";
        meta += "<link rel=\"manifest\" href=\"" + std::string(WEB_MANIFEST_FILE) + "\">\n";
        meta += "<link rel=\"icon\" href=\"" + std::string(WEB_ICON_FILES[0].file) + "\" sizes=\"" +
                std::to_string(WEB_ICON_FILES[0].size) + "x" + std::to_string(WEB_ICON_FILES[0].size) + "\">\n";
    }
    std::string documents = "{\"name\":" + JsonString(site.name) + ",\"documents\":[";
    for (size_t i = 0; i < site.documents.size(); ++i) {
        const WebDocument& doc = site.documents[i];
        documents += (i ? "," : "") + std::string("{\"address\":") + JsonString(doc.address) +
                     ",\"key\":" + JsonString(doc.menuKey) + ",\"heading\":" + JsonString(doc.heading) +
                     ",\"pages\":" + std::to_string(doc.pages) + "}";
    }
    documents += "]}";
    meta += StartFilePreloads(site);
    meta += "<script type=\"application/json\" id=\"" + std::string(WEB_DOCUMENTS_DATA) + "\">" + documents +
            "</script>\n";

    std::string links;
    for (const WebDocument& doc : site.documents)
        links += "<li><a href=\"" + DocumentPageFile(doc) + "\">" + HtmlEscaped(doc.heading) + "</a></li>";
    const std::string nav =
        "<nav class=\"documents\" aria-label=\"The documents as plain pages\">\n<p>The documents as plain pages, "
        "to read without the shell:</p>\n<ul>" + links + "</ul>\n</nav>\n"
        "<noscript><p>The shell needs JavaScript. Its documents can be read without it:</p>\n<ul>" + links +
        "</ul></noscript>\n";

    // The page's own placeholder icon gives way to the set's.
    if (site.card) Replace(page, "<link rel=\"icon\"", ">\n", "");
    if (!Replace(page, "<title>", "</title>", head)) meta = head + "\n" + meta;
    if (!InsertBefore(page, {"</head>"}, meta) || !InsertBefore(page, {"<footer", "</body>"}, nav)) {
        error = path + " is not the web edition's page (no </head> or </body>)";
        return false;
    }
    return WriteSiteFile(site, "index.html", page, error);
}

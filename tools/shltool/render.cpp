// shltool render FILE: a document page exactly as the shell shows it, over the background, with
// its footer and page line, or a screen file alone, as a PNG, ANSI text or an HTML page.
#include <algorithm>
#include <iostream>
#include <optional>

#include "document_view.h"
#include "present/text_presenter.h"
#include "screen_art.h"
#include "screen_output.h"
#include "shltool.h"

namespace {

// Printed on standard output when help is asked for, and on standard error after each usage error,
// including a screen file given document-only options.
const char* const HELP =
    "usage: shltool render FILE [--page N | --all] [--mode menu|read] [--background BKGND.SHL]\n"
    "                      (--png OUT [--cell-width 9|8] | --ansi | --text | --html OUT)\n"
    "       shltool render SCREEN [--screen] (--png OUT [--cell-width 9|8] | --ansi | --text | --html OUT)\n"
    "Shows a page of the document FILE (raw or \"CMP1\") exactly as the shell shows it: the\n"
    "shell's own presenter draws it over the background, with the footer and page line, and\n"
    "the screen is taken while the shell waits for a key on that page.\n"
    "A screen file (BKGND.SHL, a .SCN file, a file that starts with the screen file's header,\n"
    "or any file with --screen) is shown alone, as the shell paints it.\n"
    "  --page N        the page, from 1 (default 1)\n"
    "  --all           every page the shell shows; a PNG per page, OUT with -1, -2 ... before\n"
    "                  its extension\n"
    "  --mode M        menu (the menu's first page, with its footer) or read (a document read\n"
    "                  from the menu; one page alone gets the press-any-key footer). Default:\n"
    "                  menu for MENU.SHL, read for every other file\n"
    "  --background B  the background screen file; default BKGND.SHL beside FILE, and a\n"
    "                  blank screen (spaces, light grey on black) when there is none\n"
    "  --png OUT       a PNG as VGA text mode shows it: 720x400 in 9-dot cells (default), or\n"
    "                  640x400 with --cell-width 8; IBM VGA glyphs, VGA palette\n"
    "  --ansi          the screen on standard output, for a terminal with 24-bit colour\n"
    "  --text          the screen's characters on standard output, as UTF-8 text without\n"
    "                  colours, spaces at the ends of rows left out\n"
    "  --html OUT      a self-contained HTML page\n"
    "  --screen        FILE is a screen file, whatever its name\n"
    "Exit status: 0 done; 1 FILE or the background missing, unloadable or ending the shell,\n"
    "or the page never shown; 2 usage error, or the font or an output unavailable.\n";

// LoadBackground fills a blank background with these when no BKGND.SHL is found: each cell a space
// with attribute 0x07.
constexpr uint8_t PLAIN_CELL = ' ', PLAIN_ATTRIBUTE = 0x07;  // a screen as video mode 3 leaves it

/// What the command line asks for.
struct Request {
    std::string file;        ///< the document
    int page = 0;            ///< 1-based; 0 when not given
    bool all = false;        ///< every page
    std::optional<PresenterMode> mode;  ///< MODE_MENU or MODE_READ; none for the file's own
    std::string background;  ///< the background file; empty for the default
    std::string png, html;   ///< output files, empty when not asked for
    bool ansi = false;       ///< standard output as ANSI text
    bool text = false;       ///< standard output as plain text
    // Left at 0 when not given; WritePages then draws 9-dot cells.
    int cellWidth = 0;       ///< 9 or 8; 0 when not given
    bool screen = false;     ///< FILE is a screen file
};

/// Reads the command line into request; on a usage error returns false with the reason.
bool ParseRequest(const std::vector<std::string>& args, Request& request, std::string& error) {
    // Options and FILE may come in any order; an option that takes a value consumes the next
    // argument by advancing i inside the value lambda.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty next argument is refused like a missing one; an empty --png or --html value
        // would otherwise count as no output at all.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a value";
                return false;
            }
            into = args[++i];
            return true;
        };
        std::string v;
        if (a == "--page") {
            if (!value(v)) return false;
            // The digit-only and three-digit checks run before stoi so it never throws: "12a" and
            // "1000" fail here, "0" and "000" fail the < 1 test, so pages run from 1 to 999.
            if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(v) < 1) {
                error = "--page takes a page number from 1, not '" + v + "'";
                return false;
            }
            request.page = std::stoi(v);
        } else if (a == "--all") {
            request.all = true;
        } else if (a == "--mode") {
            if (!value(v)) return false;
            if (v != "menu" && v != "read") {
                error = "--mode takes menu or read, not '" + v + "'";
                return false;
            }
            // request.mode stays unset when --mode is absent, so CommandRender later takes
            // ShellModeFor(file).
            request.mode = v == "menu" ? MODE_MENU : MODE_READ;
        } else if (a == "--background") {
            if (!value(request.background)) return false;
        } else if (a == "--png") {
            if (!value(request.png)) return false;
        } else if (a == "--html") {
            if (!value(request.html)) return false;
        } else if (a == "--ansi") {
            request.ansi = true;
        } else if (a == "--text") {
            request.text = true;
        } else if (a == "--screen") {
            request.screen = true;
        } else if (a == "--cell-width") {
            if (!value(v)) return false;
            if (v != "9" && v != "8") {
                error = "--cell-width takes 9 or 8, not '" + v + "'";
                return false;
            }
            // v is "9" or "8" here, so its digit minus '0' is the width.
            request.cellWidth = v[0] - '0';
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return false;
        } else if (request.file.empty()) {
            request.file = a;
        } else {
            error = "one document at a time: " + request.file + " and " + a;
            return false;
        }
    }
    // Exactly one output must be chosen: --png a.png together with --ansi counts 2 and is refused.
    const int outputs = (request.png.empty() ? 0 : 1) + (request.html.empty() ? 0 : 1) + (request.ansi ? 1 : 0) +
                        (request.text ? 1 : 0);
    // Checked in this order, and only the first failing check sets error.
    if (request.file.empty()) error = "no document given";
    else if (outputs != 1) error = "give exactly one of --png OUT, --ansi, --text and --html OUT";
    else if (request.all && request.page != 0) error = "--page and --all cannot go together";
    else if (request.cellWidth != 0 && request.png.empty()) error = "--cell-width is for --png";
    return error.empty();
}

/// OUT with "-N" put before its extension: p.png and page 2 give p-2.png.
std::string Numbered(const std::string& out, int page) {
    // A dot counts as an extension only after the last slash and not as the name's first
    // character: "out/p.png" and page 3 give "out/p-3.png", "dir.v/p" gives "dir.v/p-3", and
    // ".png" gives ".png-3" because npos + 1 wraps to 0.
    const size_t slash = out.find_last_of('/');
    const size_t dot = out.find_last_of('.');
    std::string number = "-";
    number += std::to_string(page);
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
        return out + number;
    return out.substr(0, dot) + number + out.substr(dot);
}

/// Loads a file as the shell does; on failure prints why and returns false.
bool LoadFile(const std::string& path, std::string& loaded) {
    std::string error;
    if (LoadResourceFile(path, loaded, error)) return true;
    Fail(EXIT_BAD_INPUT, error);
    return false;
}

/// The background the page is drawn over; on failure prints why and returns false.
bool LoadBackground(const Request& request, std::vector<uint8_t>& image) {
    // An explicit --background is loaded as given; only without one is BKGND.SHL looked for in
    // FILE's folder, found as the shell finds it.
    std::string path = request.background;
    if (path.empty()) {
        const size_t slash = request.file.find_last_of('/');
        const std::string dir = slash == std::string::npos ? "" : request.file.substr(0, slash + 1);
        path = FindLikeTheShell(dir, "BKGND.SHL").path;
        if (path.empty()) {
            std::cerr << "shltool: note: no BKGND.SHL beside " << request.file
                      << ": the page is drawn on a blank screen (--background names one)\n";
            // The header bytes stay zero; from BACKGROUND_HEADER on, each 2-byte cell gets its
            // character and then its attribute.
            image.assign(BACKGROUND_SIZE, 0);
            for (size_t i = BACKGROUND_HEADER; i < BACKGROUND_SIZE; i += 2) {
                image[i] = PLAIN_CELL;
                image[i + 1] = PLAIN_ATTRIBUTE;
            }
            return true;
        }
    }
    std::string loaded;
    if (!LoadFile(path, loaded)) return false;
    // Shorter files are refused; longer ones are cut to BACKGROUND_SIZE, so any bytes past it are
    // ignored.
    if (loaded.size() < BACKGROUND_SIZE) {
        Fail(EXIT_BAD_INPUT, path + " holds " + Count(loaded.size()) +
                                 " bytes, shorter than a full screen (a 7-byte header and 4,000 bytes)");
        return false;
    }
    image.assign(loaded.begin(), loaded.begin() + BACKGROUND_SIZE);
    return true;
}


/// True when the loaded bytes of path are a screen file to be shown alone: by its name
/// (BKGND.SHL, NAME.SCN) or by the screen file's header.
bool IsScreenFile(const std::string& path, const std::string& loaded) {
    // With no slash, find_last_of gives npos and npos + 1 wraps to 0, so base is the whole path;
    // it is upper-cased so names match in any case.
    std::string base = path.substr(path.find_last_of('/') + 1);
    for (auto& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const bool named = base == "BKGND.SHL" || (base.size() > 4 && base.compare(base.size() - 4, 4, ".SCN") == 0);
    // Failing the names, any file whose first BACKGROUND_HEADER bytes are the screen file's header
    // is a screen file, whatever its name.
    return named || loaded.compare(0, BACKGROUND_HEADER, SCREEN_FILE_HEADER) == 0;
}

/// Writes the rendered pages as the request asks; font is loaded for a PNG.
int WritePages(const Request& request, const std::vector<RenderedPage>& pages, const VgaFont& font) {
    std::string error;
    if (!request.png.empty()) {
        for (const auto& page : pages) {
            // A failed PNG or write stops at that page; the pages of --all already written stay on
            // disk.
            std::string png = ScreenPng(page.screen, font, request.cellWidth == 0 ? 9 : request.cellWidth, error);
            if (png.empty()) return Fail(EXIT_USAGE, error);
            // Only --all numbers the outputs, so a single page goes to OUT unchanged.
            const std::string out = request.all ? Numbered(request.png, page.page) : request.png;
            if (!WriteWholeFile(out, png, error)) return Fail(EXIT_USAGE, error);
        }
    } else if (!request.html.empty()) {
        // An HTML page holds every rendered page in one file.
        if (!WriteWholeFile(request.html, ScreenHtml(request.file, pages), error)) return Fail(EXIT_USAGE, error);
    } else {
        for (const auto& page : pages) {
            // With --all each page on standard output gets a heading line; RenderScreenFile
            // refuses --all, so its page count of 0 never appears here.
            if (request.all)
                std::cout << request.file << ", page " << page.page << " of " << page.pages << "\n";
            // ParseRequest made sure one of --text and --ansi is set when neither file output is.
            std::cout << (request.text ? ScreenText(page.screen) : ScreenAnsi(page.screen));
        }
    }
    return EXIT_DONE;
}

/// Shows the screen file of the request alone.
int RenderScreenFile(const Request& request) {
    // Page, mode and background options mean nothing for a screen file, so they are a usage error
    // rather than ignored.
    if (request.page != 0 || request.all || request.mode || !request.background.empty()) {
        Fail(EXIT_USAGE, request.file + " is a screen file: --page, --all, --mode and --background are for documents");
        std::cerr << HELP;
        return EXIT_USAGE;
    }
    ScreenImage screen;
    std::string error;
    if (!LoadScreenFile(request.file, screen, error)) return Fail(EXIT_BAD_INPUT, error);
    VgaFont font;
    // The font is loaded only for a PNG; the other outputs get an empty VgaFont.
    if (!request.png.empty() && !LoadVgaFont(VgaFontPath(), font, error)) return Fail(EXIT_USAGE, error);
    // The screen file becomes page 1 with a page count of 0.
    return WritePages(request, {RenderedPage{screen, 1, 0}}, font);
}

}  // namespace

int CommandRender(const std::vector<std::string>& args) {
    if (AsksForHelp(args)) {
        std::cout << HELP;
        return EXIT_DONE;
    }
    Request request;
    std::string error;
    if (!ParseRequest(args, request, error)) {
        Fail(EXIT_USAGE, error);
        std::cerr << HELP;
        return EXIT_USAGE;
    }

    std::string loaded;
    if (!LoadFile(request.file, loaded)) return EXIT_BAD_INPUT;
    // The file is loaded before the choice because the header test needs its bytes; --screen takes
    // the screen path whatever they hold.
    if (request.screen || IsScreenFile(request.file, loaded)) return RenderScreenFile(request);
    std::vector<uint8_t> background;
    if (!LoadBackground(request, background)) return EXIT_BAD_INPUT;
    PreparedDocument doc = PrepareLikeTheShell(loaded);
    if (!doc.fatal.empty())
        return Fail(EXIT_BAD_INPUT, request.file + ": the shell stops preparing it with \"" + doc.fatal + "\"");

    const PresenterMode mode = request.mode ? *request.mode : ShellModeFor(request.file);
    // A page above the shown count is a usage error; page 0, meaning not given, is taken as 1
    // below.
    const int shown = ShownPageCount(doc, mode);
    if (request.page > shown)
        return Fail(EXIT_USAGE, request.file + " shows " + std::to_string(shown) + (shown == 1 ? " page" : " pages") +
                                    (mode == MODE_MENU ? " as the menu" : "") + ": there is no page " +
                                    std::to_string(request.page));

    VgaFont font;
    // Loaded once, after every document check, and shared by all pages.
    if (!request.png.empty() && !LoadVgaFont(VgaFontPath(), font, error)) return Fail(EXIT_USAGE, error);

    std::vector<RenderedPage> pages;
    // --all runs over every shown page; otherwise only the asked page, with 0 taken as 1.
    const int first = request.all ? 1 : std::max(1, request.page);
    const int last = request.all ? shown : first;
    for (int page = first; page <= last; ++page) {
        // Each page starts from a fresh record of the prepared document, so one page's viewing
        // leaves no presenter state for the next; ViewDocument takes the 0-based index page - 1.
        PresenterState record = DocumentRecord(doc);
        DocumentView view = ViewDocument(record, background, mode, page - 1);
        const std::string where = request.file + ": page " + std::to_string(page);
        if (view.end == VIEW_FATAL)
            return Fail(EXIT_BAD_INPUT, where + ": the shell stops with \"" + view.message + "\"");
        // Turns left over mean the view ended before reaching the page; this fails the whole run,
        // even with --all.
        if (view.turnsLeft > 0)
            return Fail(EXIT_BAD_INPUT, where + " is never shown: the text stops at ^XX before it");
        // A page the shell leaves at once is still rendered, with only a note on standard error.
        if (view.end == VIEW_RETURNED)
            std::cerr << "shltool: note: " << where
                      << ": the shell does not wait on this page but leaves it at once (it stops at ^XX or has no "
                         "^EP)\n";
        pages.push_back(RenderedPage{view.screen, page, shown});
    }
    // Nothing is written until every page has been viewed without failure.
    return WritePages(request, pages, font);
}

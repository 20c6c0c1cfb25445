// shltool check: the checks of one document's text, read with the shell's own code rules.
#include <algorithm>
#include <cstdio>

#include "check.h"
#include "document_view.h"
#include "present/markup.h"
#include "present/presenter_state.h"

namespace {

constexpr int WINDOW_TEXT_WIDTH = DOC_RIGHT - DOC_LEFT;  // columns left + 1 .. right
constexpr uint8_t DOS_END_OF_FILE = 0x1A;

/// A character as a writer would name it in a message.
std::string Named(uint8_t c) {
    if (c == '\r') return "CR";
    if (c == '\n') return "LF";
    if (c == ' ') return "a space";
    if (c > ' ' && c < 127) return std::string("'") + static_cast<char>(c) + "'";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", c);
    return hex;
}

bool IsLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsHexDigit(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

/// Blank as far as a reader is concerned: nothing that a writer means to be seen.
bool IsBlank(uint8_t c) { return c == ' ' || c == '\r' || c == '\n' || c == DOS_END_OF_FILE; }

std::string Upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

/// True when the rest of the line after a ^CE (from p to its LF) holds no character to centre:
/// only codes, spaces and the line end.
bool CentresNothing(const uint8_t* p) {
    while (*p != 0 && *p != '\n') {
        if (*p == MARKUP_CARET) {
            if (p[1] == 0 || p[2] == 0) return true;
            int args = CodeArgCount(CodeOf(p + 1));
            p += 3;
            for (int i = 0; i < args && *p != 0; ++i) ++p;
            continue;
        }
        if (!IsBlank(*p)) return false;
        ++p;
    }
    return true;
}

/// True when the line after a ^CE ends with the CR of a CR LF pair, which the measure counts.
bool EndsWithCr(const uint8_t* p) {
    while (*p != 0 && *p != '\n') ++p;
    return *p == '\n' && p[-1] == '\r';
}

/// The walk over a document's codes, one after another, as both readers step over them.
struct CodeWalk {
    const std::vector<uint8_t>& text;  ///< the text as the shell reads it, NUL-ended
    const TextPlaces& places;          ///< its pages and lines
    DocumentRole role;                 ///< how the shell uses the document
    size_t droppedAt;                  ///< offset of the end mark that replaced a dropped byte, else npos
    std::vector<Problem> problems;     ///< what the walk found, in reading order
    std::vector<Problem> below;        ///< the first ^GY of each page that moves below the window
};

void Add(CodeWalk& w, size_t at, std::string message) { w.problems.push_back(ProblemAt(w.places, at, std::move(message))); }

/// Checks what a code does once its arguments are read.
void CheckEffect(CodeWalk& w, size_t p, MarkupCode code, const uint8_t* after) {
    switch (code) {
    case CODE_CE: {
        const int width = CentredWidth(after);
        if (CentresNothing(after)) {
            Add(w, p, "^CE has nothing to centre on its line: the shell centres the lines after it by this line's "
                      "width instead; put ^CE at the start of the line it centres");
        } else if (width > WINDOW_TEXT_WIDTH) {
            Add(w, p, "centred line too wide: " + std::to_string(width) + " characters where " +
                          std::to_string(WINDOW_TEXT_WIDTH) + " fit" +
                          (EndsWithCr(after) ? " (its line end counts as one)" : ""));
        }
        break;
    }
    case CODE_GY: {
        // Rows past 25 land wherever the cursor stands, so presenting cannot always show them:
        // the code itself is named.
        const int row = ReadHex(after - 3, 3);
        const bool firstOnPage = w.below.empty() || w.below.back().page != PageOf(w.places, p);
        if (w.role != ROLE_PRINTED && row > DOC_BOTTOM && firstOnPage)
            w.below.push_back(ProblemAt(w.places, p, "^GY puts text on row " + std::to_string(row) +
                                                         ", below the window's last row (" +
                                                         std::to_string(DOC_BOTTOM) + ")"));
        break;
    }
    case CODE_XX: {
        const std::vector<size_t>& ends = w.places.pageEnds;
        if (w.role == ROLE_MENU && (ends.empty() || p < ends.front()))
            Add(w, p, "^XX ends the menu before its page end: the menu never waits for a choice");
        else if (!ends.empty() && p < ends.back())
            Add(w, p, "^XX ends the document before its last ^EP: the rest is never shown or printed");
        break;
    }
    default:
        break;
    }
}

/// Checks the code whose caret is at p; returns the offset after it.
size_t CheckCode(CodeWalk& w, size_t p) {
    const uint8_t* c = w.text.data() + p;
    if (c[1] == 0 || c[2] == 0) {
        const size_t nul = p + (c[1] == 0 ? 1 : 2);
        // Cut by the byte the shell drops: that problem is named already.
        if (nul != w.droppedAt) Add(w, p, "the text ends inside a code: a caret needs two letters after it");
        return nul;
    }
    if (!IsLetter(c[1]) || !IsLetter(c[2])) {
        if (c[1] == '\r' || c[1] == '\n')
            Add(w, p, "'^' at the end of a line takes the line end for a code's letters: a caret cannot be shown "
                      "as text");
        else
            Add(w, p, "'^' does not start a code here: the shell drops it with the two characters after it (" +
                          Named(c[1]) + ", " + Named(c[2]) + "); a caret cannot be shown as text");
        return p + 3;
    }
    const std::string letters{static_cast<char>(c[1]), static_cast<char>(c[2])};
    const MarkupCode code = CodeOf(c + 1);
    if (code == CODE_OTHER) {
        const std::string upper = Upper(letters);
        std::string hint;
        if (upper != letters && CodeOf(reinterpret_cast<const uint8_t*>(upper.data())) != CODE_OTHER)
            hint = " (codes are upper case: ^" + upper + ")";
        Add(w, p, "unrecognised code ^" + letters + ": the shell drops these three characters" + hint);
        return p + 3;
    }
    const int args = CodeArgCount(code);
    for (int i = 0; i < args; ++i) {
        if (c[3 + i] == 0) {
            if (p + 3 + i != w.droppedAt) Add(w, p, "the text ends inside ^" + letters + ", before its argument");
            return p + 3 + i;
        }
    }
    for (int i = 0; i < args; ++i) {
        if (!IsHexDigit(c[3 + i])) {
            Add(w, p, "^" + letters + " needs " + (args == 1 ? "a hexadecimal digit" : "3 hexadecimal digits") +
                          " (0-9, A-F) after it: " + Named(c[3 + i]) + " counts as 0 and is not shown");
            break;
        }
    }
    CheckEffect(w, p, code, c + 3 + args);
    return p + 3 + static_cast<size_t>(args);
}

/// Walks the whole text: every code, and the text that stands after the last page end.
void WalkCodes(CodeWalk& w) {
    const std::vector<size_t>& ends = w.places.pageEnds;
    bool textAfterLast = false;
    size_t p = 0;
    while (w.text[p] != 0) {
        if (w.text[p] == MARKUP_CARET) {
            p = CheckCode(w, p);
            continue;
        }
        if (!ends.empty() && p >= ends.back() && !textAfterLast && !IsBlank(w.text[p])) {
            textAfterLast = true;
            Add(w, p, "text after the last ^EP is never shown or printed: end the last page with ^EP");
        }
        ++p;
    }
}

}  // namespace

TextPlaces FindPlaces(const std::vector<uint8_t>& text) {
    TextPlaces places;
    std::vector<size_t>& pageEnds = places.pageEnds;
    std::vector<size_t>& lineEnds = places.lineEnds;
    // Page ends as IndexPages finds them: a caret and the two characters after it, whatever they
    // are, no argument stepped over.
    for (size_t p = 0; text[p] != 0; ++p) {
        if (text[p] == '\n') lineEnds.push_back(p);
        if (text[p] != MARKUP_CARET) continue;
        if (text[p + 1] == 0 || text[p + 2] == 0) break;
        if (CodeOf(&text[p + 1]) == CODE_EP) pageEnds.push_back(p + 3);
        if (text[p + 1] == '\n') lineEnds.push_back(p + 1);
        if (text[p + 2] == '\n') lineEnds.push_back(p + 2);
        p += 2;
    }
    return places;
}

int PageOf(const TextPlaces& places, size_t offset) {
    const auto& ends = places.pageEnds;
    return 1 + static_cast<int>(std::upper_bound(ends.begin(), ends.end(), offset) - ends.begin());
}

int LineOf(const TextPlaces& places, size_t offset) {
    const auto& ends = places.lineEnds;
    return 1 + static_cast<int>(std::lower_bound(ends.begin(), ends.end(), offset) - ends.begin());
}

Problem ProblemAt(const TextPlaces& places, size_t offset, std::string message) {
    return Problem{PageOf(places, offset), LineOf(places, offset), offset, std::move(message)};
}

std::vector<Problem> CheckDocument(const std::string& loaded, DocumentRole role) {
    // The text as the shell reads it: the file's last byte is the end mark.
    std::vector<uint8_t> text(loaded.begin(), loaded.end());
    const size_t last = text.size() - 1;
    const uint8_t dropped = text[last];
    text[last] = 0;
    const TextPlaces places = FindPlaces(text);
    std::vector<Problem> problems;

    size_t droppedAt = std::string::npos;
    if (dropped != 0 && !IsBlank(dropped)) {
        droppedAt = last;
        problems.push_back(ProblemAt(places, last, "the shell drops a document's last byte, here " + Named(dropped) +
                                               ": end the file with a line end"));
    }
    // The first NUL ends the text for every reader; what follows it is lost.
    const size_t nul = static_cast<size_t>(std::find(text.begin(), text.end(), 0) - text.begin());
    if (nul < last && std::any_of(text.begin() + static_cast<std::ptrdiff_t>(nul), text.end(),
                                  [](uint8_t c) { return c != 0 && !IsBlank(c); }))
        problems.push_back(ProblemAt(places, nul, "a NUL byte ends the text here: nothing after it is shown or printed"));

    const size_t ends = places.pageEnds.size();
    if (ends == 0) {
        problems.push_back(Problem{0, 0, 0,
                                   role == ROLE_MENU
                                       ? "no page end (^EP): the menu never waits for a choice, and the shell stops"
                                       : "no page end (^EP): end every page, the last one too, with ^EP"});
    } else if (ends >= PRESENTER_PAGES) {
        const size_t fortieth = places.pageEnds[PRESENTER_PAGES - 1] - 3;
        PreparedDocument whole = PrepareLikeTheShell(loaded);
        problems.push_back(ProblemAt(places, fortieth, std::to_string(ends) +
                                                   " page ends, where a document may have 39: the shell stops "
                                                   "here with \"" + whole.fatal + "\""));
    }

    CodeWalk walk{text, places, role, droppedAt, {}, {}};
    WalkCodes(walk);
    problems.insert(problems.end(), walk.problems.begin(), walk.problems.end());

    if (role != ROLE_PRINTED) {
        // The pages that the shell can index; what lies after a 40th page end is never shown.
        std::string shown = loaded;
        if (ends >= PRESENTER_PAGES) shown = loaded.substr(0, places.pageEnds[PRESENTER_PAGES - 2] + 1);
        std::vector<Problem> screen = CheckPagesOnScreen(shown, role, places, walk.below);
        problems.insert(problems.end(), screen.begin(), screen.end());
    }
    std::stable_sort(problems.begin(), problems.end(), [](const Problem& a, const Problem& b) {
        return (a.line == 0 ? 0 : a.at + 1) < (b.line == 0 ? 0 : b.at + 1);
    });
    return problems;
}

std::vector<Problem> DocumentNotes(const std::string& loaded, DocumentRole role) {
    if (role != ROLE_READ) return {};
    if (loaded.compare(0, 2, "\r\n") != 0 && loaded.compare(0, 2, " \n") != 0) return {};
    return {Problem{1, 1, 0,
                    "note: the text begins with an empty line, so page 1 opens one row lower than it shows when "
                    "PgUp comes back to it; start the text on the first line unless that is meant"}};
}

// shltool check: where the rows of each page go, found by presenting the page headless with
// the shell's own presenter, cut short at one line end after another.
#include <algorithm>
#include <cstring>

#include "check.h"
#include "document_view.h"
#include "present/text_presenter.h"

namespace {

/// Two backgrounds that no written cell can match both of: a cell that differs from its
/// background in either view was written by the page.
constexpr uint8_t SENTINEL_A_CHAR = 0x00, SENTINEL_A_ATTR = 0x80;
constexpr uint8_t SENTINEL_B_CHAR = 0xFF, SENTINEL_B_ATTR = 0xFF;

std::vector<uint8_t> Sentinel(uint8_t character, uint8_t attribute) {
    std::vector<uint8_t> image(BACKGROUND_SIZE, 0);
    for (size_t i = BACKGROUND_HEADER; i < BACKGROUND_SIZE; i += 2) {
        image[i] = character;
        image[i + 1] = attribute;
    }
    return image;
}

/// What a page did when presented up to a cut.
struct Probe {
    bool reached = false;  ///< the presenter got to the page (no ^XX stopped it before)
    int lowestRow = 0;     ///< the lowest row below the window that was written, 0 for none
    std::string fatal;     ///< the shell's message when presenting ended the run
};

/// A fault shows: the run ended, or a row below the window was written.
bool IsBad(const Probe& probe) { return !probe.fatal.empty() || probe.lowestRow != 0; }

/// What every presentation of one document for its checks shares.
struct Probing {
    const PreparedDocument& doc;  ///< the document as the shell prepares it
    PresenterMode mode;           ///< the shell's mode for it
    std::vector<uint8_t> a, b;    ///< the two sentinel backgrounds
};

/// Presents the document as the shell does, turning pages up to page (0-based), with the text
/// ended at offset cut, on each background; the presenter stops at the cut.
Probe RunProbe(const Probing& probing, int page, size_t cut) {
    PreparedDocument cutShort = probing.doc;
    cutShort.text[cut] = 0;
    PresenterState recordA = DocumentRecord(cutShort);
    DocumentView onA = ViewDocument(recordA, probing.a, probing.mode, page);
    PresenterState recordB = DocumentRecord(cutShort);
    DocumentView onB = ViewDocument(recordB, probing.b, probing.mode, page);
    Probe probe;
    probe.reached = onA.turnsLeft == 0;
    if (onA.end == VIEW_FATAL) {
        probe.fatal = onA.message;
        return probe;
    }
    for (int y = DOC_BOTTOM + 1; y <= SCREEN_ROWS; ++y)
        for (int x = 1; x <= SCREEN_COLS; ++x) {
            const size_t cell = static_cast<size_t>(((y - 1) * SCREEN_COLS + x - 1) * 2);
            const bool written = onA.screen.cells[cell] != SENTINEL_A_CHAR ||
                                 onA.screen.cells[cell + 1] != SENTINEL_A_ATTR ||
                                 onB.screen.cells[cell] != SENTINEL_B_CHAR ||
                                 onB.screen.cells[cell + 1] != SENTINEL_B_ATTR;
            if (written) probe.lowestRow = y;
        }
    return probe;
}

}  // namespace

std::vector<Problem> CheckPagesOnScreen(const std::string& loaded, DocumentRole role, const TextPlaces& places,
                                        const std::vector<Problem>& codeBelow) {
    std::vector<Problem> problems;
    PreparedDocument doc = PrepareLikeTheShell(loaded);
    if (!doc.fatal.empty()) return problems;  // named by the page-end check
    const PresenterMode mode = role == ROLE_MENU ? MODE_MENU : MODE_READ;
    // The menu shows only its first page; a document every page it indexes, and a document
    // without a page end the one page it draws.
    const int shown = role == ROLE_MENU ? 1 : std::max(1, doc.numPages);
    const Probing probing{doc, mode, Sentinel(SENTINEL_A_CHAR, SENTINEL_A_ATTR),
                          Sentinel(SENTINEL_B_CHAR, SENTINEL_B_ATTR)};

    for (int page = 0; page < shown; ++page) {
        const size_t start = doc.pages[page];
        const size_t end = page < doc.numPages ? doc.pages[page + 1] - 3
                                               : std::strlen(reinterpret_cast<const char*>(doc.text.data()));
        // Cut after each line end of the page, and finally at its ^EP: the first cut that
        // shows the fault ends the line that causes it.
        std::vector<size_t> cuts;
        for (size_t q = start + 1; q < end; ++q)
            if (doc.text[q - 1] == '\n') cuts.push_back(q);
        cuts.push_back(end);

        Probe whole = RunProbe(probing, page, end);
        if (!whole.reached) break;  // a ^XX before it stops the document; named by the code checks
        const Problem* byCode = nullptr;
        for (const auto& p : codeBelow)
            if (p.page == page + 1 && byCode == nullptr) byCode = &p;
        if (!IsBad(whole)) {
            if (byCode != nullptr) problems.push_back(*byCode);
            continue;
        }
        // Faults only add up as the page goes on, so the first bad cut is found by halving.
        size_t low = 0, high = cuts.size() - 1;
        Probe found = whole;
        while (low < high) {
            size_t mid = (low + high) / 2;
            Probe p = RunProbe(probing, page, cuts[mid]);
            if (IsBad(p)) {
                high = mid;
                found = p;
            } else {
                low = mid + 1;
            }
        }
        // The character before the cut is the culprit line's LF, or its last before the ^EP.
        Problem at = ProblemAt(places, cuts[low] > start ? cuts[low] - 1 : start, "");
        if (!found.fatal.empty()) {
            at.message = "the shell stops here with \"" + found.fatal + "\"";
            problems.push_back(at);
            break;  // the run ends: no later page is ever shown
        }
        if (byCode != nullptr && byCode->at <= at.at) {
            problems.push_back(*byCode);
            continue;
        }
        at.message = "text runs below the window's last row (" + std::to_string(DOC_BOTTOM) + "), down to row " +
                     std::to_string(found.lowestRow) + ": shorten the page or end it sooner with ^EP";
        problems.push_back(at);
    }
    return problems;
}

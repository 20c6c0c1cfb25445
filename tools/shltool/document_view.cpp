// Documents shown exactly as the shell shows them, on the headless PC.
#include "document_view.h"

#include <algorithm>

#include "machine/headless.h"
#include "machine/system.h"
#include "present/background.h"
#include "present/text_presenter.h"
#include "shell/document.h"

namespace {

// Returns HeadlessStdout() with every trailing CR and LF removed, so a message printed as
// "text\r\n" comes back as "text".
std::string TrimmedStdout() {
    std::string message = HeadlessStdout();
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    return message;
}

}  // namespace

// Copies the loaded bytes into doc.text, resets the headless PC and runs the shell's
// PrepareDocument over that copy. Page positions are kept as offsets from doc.text.data(), because
// pointers into the vector would no longer point into the text once doc is copied.
PreparedDocument PrepareLikeTheShell(const std::string& loaded) {
    PreparedDocument doc;
    doc.text.assign(loaded.begin(), loaded.end());
    // pages is a plain array, so every entry is zeroed first; entries past numPages stay 0.
    for (auto& page : doc.pages) page = 0;
    HeadlessReset(FAR_HEAP_DEFAULT);
    PresenterState record{};
    SetDocumentWindow(record);
    try {
        // PrepareDocument rewrites doc.text in place; when the shell ends the run, the headless PC
        // throws HeadlessExit instead of returning.
        PrepareDocument(record, doc.text.data(), static_cast<uint32_t>(doc.text.size()));
        doc.numPages = record.numPages;
        // There are numPages + 1 entries: with two page ends, numPages is 2 and entries 0, 1 and 2
        // are converted.
        for (int k = 0; k <= doc.numPages; ++k) doc.pages[k] = static_cast<uint32_t>(record.pages[k] - doc.text.data());
    } catch (const HeadlessExit&) {
        // numPages and every page offset keep the zeros set above.
        doc.fatal = TrimmedStdout();
    }
    return doc;
}

// Turns the stored offsets back into pointers over doc.text as it is now, so the record is only
// usable while doc.text is not resized.
PresenterState DocumentRecord(PreparedDocument& doc) {
    PresenterState record{};
    SetDocumentWindow(record);
    record.text = doc.text.data();
    for (int k = 0; k <= doc.numPages; ++k) record.pages[k] = doc.text.data() + doc.pages[k];
    record.numPages = static_cast<int8_t>(doc.numPages);
    return record;
}

int ShownPageCount(const PreparedDocument& doc, PresenterMode mode) {
    // A document with no page end has numPages 0 and still shows one screen: max(1, 0) is 1.
    return mode == MODE_MENU ? 1 : std::max(1, doc.numPages);
}

// Order matters: reset, then the background copy and presenter setup, then the scripted keys, then
// the repaint, and only then TextPresenter.
DocumentView ViewDocument(PresenterState& record, const std::vector<uint8_t>& background, PresenterMode mode, int pageTurns) {
    HeadlessReset(FAR_HEAP_DEFAULT);
    // The page turns repaint from this copy, for the call only.
    std::vector<uint8_t> image(background);
    // Pads a short background with zeros, or cuts a long one, so the presenter always gets exactly
    // BACKGROUND_SIZE bytes.
    image.resize(BACKGROUND_SIZE, 0);
    SetUpPresenting(image.data());
    // Each page turn is two scripted keys: the extended-key prefix, then the PgDn scan code.
    for (int turn = 0; turn < pageTurns; ++turn) HeadlessScriptKeys({KEY_EXTENDED_PREFIX, SCAN_PGDN});

    DocumentView view{};
    RestoreBackground();
    try {
        TextPresenter(&record, mode);
        view.end = VIEW_RETURNED;
    } catch (const HeadlessKeysExhausted&) {
        // The presenter asked for a key after the script ran out.
        view.end = VIEW_WAITING;
    } catch (const HeadlessExit&) {
        view.end = VIEW_FATAL;
        view.message = TrimmedStdout();
    }
    SetUpPresenting(nullptr);  // the copy goes with this call
    // Keys left come in pairs; adding 1 rounds up, so 3 keys left count as 2 turns not taken, and
    // a turn with only its prefix read still counts as not taken.
    view.turnsLeft = (HeadlessScriptLeft() + 1) / 2;
    for (int y = 1; y <= SCREEN_ROWS; ++y)
        for (int x = 1; x <= SCREEN_COLS; ++x) {
            // For x 1, y 2: ((2 - 1) * 80 + 0) * 2 gives 160 for the character and 161 for the
            // attribute.
            view.screen.cells[((y - 1) * SCREEN_COLS + x - 1) * 2] = HeadlessChar(x, y);
            view.screen.cells[((y - 1) * SCREEN_COLS + x - 1) * 2 + 1] = HeadlessAttr(x, y);
        }
    return view;
}

PresenterMode ShellModeFor(const std::string& fileName) {
    // With no '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept;
    // "docs/menu.shl" gives "menu.shl".
    std::string base = fileName.substr(fileName.find_last_of('/') + 1);
    for (auto& c : base)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return base == "MENU.SHL" ? MODE_MENU : MODE_READ;
}

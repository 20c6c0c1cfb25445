// shltool preview DIR [DOCUMENT]: the shell's own screen of the menu or a document of the set in
// DIR, on the terminal, shown again whenever a file of the set changes. The author's loop:
// edit, save, look.
#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "check.h"
#include "dir_watch.h"
#include "document_view.h"
#include "machine/console.h"
#include "machine/cp437.h"
#include "machine/dos_names.h"
#include "present/background.h"
#include "preview_terminal.h"
#include "screen_art.h"
#include "shell/shell_data.h"
#include "shltool.h"

namespace {

const char* const HELP =
    "usage: shltool preview DIR [DOCUMENT]\n"
    "Shows the resource set in DIR on this terminal as the shell shows it: the menu, or\n"
    "DOCUMENT (a file of DIR: MENU.SHL, QUICK.SHL, INSTRUCT.SHL, PRODUCTS.SHL, ORDER.SHL or\n"
    "any other document; BKGND.SHL or a .SCN file alone). Whenever a file in DIR is saved,\n"
    "the screen is drawn again from the files as they are then. A file that keeps the shell\n"
    "from showing the screen (missing, not loadable, a background too short, a document that\n"
    "ends the shell) shows shltool check's messages instead, until it is mended; a document\n"
    "with other problems shows them first, and Enter shows its screen anyway.\n"
    "Keys: as in the shell. On the menu 1, 2 and 3 open the quick start, the instructions and\n"
    "the products; in a document the arrows, PgUp and PgDn turn the pages, and Home and End\n"
    "go to the first and last. Esc goes back to the menu, or leaves; Q leaves; R reads the\n"
    "files again.\n"
    "Exit status: 0 done; 2 usage error, DIR not a directory, or no terminal.\n";

constexpr int MENU_DOCUMENTS[] = {RES_QUICK, RES_INSTRUCT, RES_PRODUCTS};  // choices 1 to 3
constexpr int KEY_LEAVE_LOWER = 'q', KEY_LEAVE = 'Q', KEY_READ_LOWER = 'r', KEY_READ = 'R', KEY_REDRAW = 0x0C;
/// After a change, how long the preview waits for the writer's next change (a save is often
/// a few of them) before it draws; and at most, so that a steady stream is still followed.
constexpr int SETTLE_MS = 15, SETTLE_LIMIT_MS = 60;
constexpr uint8_t MESSAGE_ATTRIBUTE = 0x07, MESSAGE_TITLE = 0x0F, MESSAGE_HINT = 0x70;
constexpr size_t CONTINUATION_INDENT = 2;  // a message's further rows stand in from its first

/// What is on show.
struct Showing {
    std::string name;      ///< the file of DIR, as the shell would name it
    int id = -1;           ///< its ResourceId when it is one of the set's documents, else -1
    bool screenFile = false;  ///< a screen shown alone
    bool fromMenu = false;    ///< opened from the menu: Esc goes back there
    int page = 0;             ///< 0-based page of a document
};

/// A screen to show, made from the files as they are now.
struct View {
    PcScreen screen{};
    int pages = 1;                      ///< pages the shell shows of the document
    bool fatal = false;                 ///< the shell could not show it: screen is unused
    std::vector<std::string> problems;  ///< check's lines for the files it is made from
};

std::string Upper(std::string s) {
    for (auto& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

Showing ShowingFor(const std::string& name) {
    Showing showing;
    showing.name = name;
    for (int id = 0; id < RES_COUNT; ++id)
        if (id != RES_BKGND && id != RES_NAME && SameDosName(name, RESOURCE_NAMES[id])) showing.id = id;
    const std::string upper = Upper(name);
    showing.screenFile = SameDosName(name, RESOURCE_NAMES[RES_BKGND]) ||
                         (upper.size() > 4 && upper.compare(upper.size() - 4, 4, ".SCN") == 0);
    return showing;
}

/// Loads a file of the set as check does; its problems, as check prints them, go to view.
/// Returns false when the shell could not load it.
bool LoadChecked(const std::string& dir, const std::string& name, int id, std::string& loaded, View& view) {
    const FoundFile found = FindLikeTheShell(dir, name);
    const std::string shown = found.path.empty() ? (std::filesystem::path(dir) / name).string() : found.path;
    std::vector<Problem> problems;
    if (id >= 0) {
        problems = CheckFile(id, found, &loaded);
    } else if (found.path.empty()) {
        problems.push_back(Problem{0, 0, 0, "missing"});
    } else {
        std::string error;
        if (!LoadResourceFile(found.path, loaded, error)) {
            view.problems.push_back(error);
            return false;
        }
        problems = CheckDocument(loaded, ROLE_READ);
    }
    for (const auto& p : problems) view.problems.push_back(ProblemLine(shown, p));
    return !loaded.empty();
}

/// The screen of what is showing, from the files of dir as they are now.
View Compose(const std::string& dir, Showing& showing) {
    View view;
    auto take = [&view](const ScreenImage& image) { std::memcpy(view.screen.cells, image.cells, SCREEN_BYTES); };
    // A screen other than the background is shown without it.
    if (showing.screenFile && !SameDosName(showing.name, RESOURCE_NAMES[RES_BKGND])) {
        const FoundFile found = FindLikeTheShell(dir, showing.name);
        ScreenImage screen;
        std::string error;
        if (found.path.empty()) error = (std::filesystem::path(dir) / showing.name).string() + ": missing";
        if (!error.empty() || !LoadScreenFile(found.path, screen, error)) {
            view.problems.push_back(error);
            view.fatal = true;
            return view;
        }
        take(screen);
        return view;
    }
    std::string background;
    if (!LoadChecked(dir, RESOURCE_NAMES[RES_BKGND], RES_BKGND, background, view)) {
        view.fatal = true;
        return view;
    }
    if (showing.screenFile) {
        take(ScreenOfFile(background));
        return view;
    }

    std::string text;
    if (!LoadChecked(dir, showing.name, showing.id, text, view)) {
        view.fatal = true;
        return view;
    }
    PreparedDocument doc = PrepareLikeTheShell(text);
    if (!doc.fatal.empty()) {
        view.fatal = true;
        if (view.problems.empty()) view.problems.push_back(showing.name + ": the shell stops with \"" + doc.fatal + "\"");
        return view;
    }
    const PresenterMode mode = showing.id == RES_MENU ? MODE_MENU : MODE_READ;
    view.pages = mode == MODE_MENU ? 1 : std::max(1, doc.numPages);
    showing.page = std::clamp(showing.page, 0, view.pages - 1);
    PresenterState record = DocumentRecord(doc);
    const std::vector<uint8_t> image(background.begin(), background.begin() + BACKGROUND_SIZE);
    const DocumentView shown = ViewDocument(record, image, mode, showing.page);
    // The shell ends the run when presenting ends in its fatal path, or when the menu stops
    // without a page end to wait at.
    if (shown.end == VIEW_FATAL || (mode == MODE_MENU && shown.end == VIEW_RETURNED)) {
        view.fatal = true;
        if (view.problems.empty())
            view.problems.push_back(showing.name + ": the shell stops with \"" +
                                    (shown.end == VIEW_FATAL ? shown.message : "SHELL ERROR : MENU.SHL has no page end.") +
                                    "\"");
        return view;
    }
    take(shown.screen);
    return view;
}

/// Writes text (UTF-8) into the screen at row y from column 1, cut at the row's end.
void Write(PcScreen& screen, int y, const std::string& text, uint8_t attribute) {
    size_t i = 0;
    for (int x = 0; x < SCREEN_COLS && i < text.size(); ++x) {
        const int character = UnicodeToCp437(NextUtf8(text, i));
        screen.cells[((y - 1) * SCREEN_COLS + x) * 2] = static_cast<uint8_t>(character < 0 ? '?' : character);
        screen.cells[((y - 1) * SCREEN_COLS + x) * 2 + 1] = attribute;
    }
}

/// The screen with check's messages, in the colours of the shell's own fatal messages.
PcScreen MessageScreen(const View& view) {
    PcScreen screen{};
    for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS; ++i) {
        screen.cells[i * 2] = ' ';
        screen.cells[i * 2 + 1] = MESSAGE_ATTRIBUTE;
    }
    Write(screen, 1, view.fatal ? "shltool preview: the shell cannot show this screen" : "shltool preview: problems on this screen",
          MESSAGE_TITLE);
    // Each message from row 3, a long one on as many rows as it needs, broken between words
    // where it can be; as many as fit.
    int y = 3;
    for (const auto& line : view.problems) {
        std::u32string text;
        for (size_t i = 0; i < line.size();) text += NextUtf8(line, i);
        size_t at = 0;
        while (at < text.size() && y < SCREEN_ROWS - 1) {
            const size_t indent = at == 0 ? 0 : CONTINUATION_INDENT;
            size_t end = std::min(text.size(), at + SCREEN_COLS - indent);
            if (end < text.size()) {
                const size_t space = text.rfind(U' ', end);
                if (space != std::u32string::npos && space > at) end = space;
            }
            std::string row(indent, ' ');
            for (size_t k = at; k < end; ++k) AppendUtf8(row, text[k]);
            Write(screen, y++, row, MESSAGE_ATTRIBUTE);
            at = end;
            while (at < text.size() && text[at] == U' ') ++at;
        }
        ++y;
    }
    Write(screen, SCREEN_ROWS,
          view.fatal ? " Waiting for the files to change.  Esc leaves. "
                     : " Enter shows the screen anyway.  Esc leaves. ",
          MESSAGE_HINT);
    return screen;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) all += line + "\n";
    return all;
}

/// An extended key (the byte 0, then its scan code) told apart from the key whose byte its scan
/// code is (PgDn's 81 is Q).
constexpr int EXTENDED = 0x100;

/// What a key does to the preview.
enum KeyAction { KEY_NOTHING, KEY_SHOW, KEY_QUIT, KEY_RELOAD, KEY_ANYWAY };

KeyAction Act(int key, Showing& showing, const View& view, const Showing& start) {
    if (key == KEY_LEAVE || key == KEY_LEAVE_LOWER) return KEY_QUIT;
    if (key == KEY_READ || key == KEY_READ_LOWER || key == KEY_REDRAW) return KEY_RELOAD;
    if (key == KEY_ESC) {
        if (!showing.fromMenu) return KEY_QUIT;
        showing = start;
        return KEY_SHOW;
    }
    if (key == KEY_ENTER) return KEY_ANYWAY;
    if (showing.id == RES_MENU && key >= '1' && key < '1' + static_cast<int>(std::size(MENU_DOCUMENTS))) {
        showing = ShowingFor(RESOURCE_NAMES[MENU_DOCUMENTS[key - '1']]);
        showing.fromMenu = true;
        return KEY_SHOW;
    }
    if (showing.id == RES_MENU || showing.screenFile) return KEY_NOTHING;
    const int last = view.pages - 1;
    int page = showing.page;
    const int scan = key & EXTENDED ? key & ~EXTENDED : -1;
    if (scan == SCAN_PGDN || scan == SCAN_DOWN || scan == SCAN_RIGHT) page = std::min(last, page + 1);
    else if (scan == SCAN_PGUP || scan == SCAN_UP || scan == SCAN_LEFT) page = std::max(0, page - 1);
    else if (scan == SCAN_HOME) page = 0;
    else if (scan == SCAN_END) page = last;
    if (page == showing.page) return KEY_NOTHING;
    showing.page = page;
    return KEY_SHOW;
}

}  // namespace

int CommandPreview(const std::vector<std::string>& args) {
    const bool usable = (args.size() == 1 || args.size() == 2) && !args[0].empty() && args[0][0] != '-' &&
                        (args.size() == 1 || (!args[1].empty() && args[1][0] != '-'));
    if (int code = HelpOrUsage(args, HELP, usable); code != COMMAND_RUNS) return code;
    const std::string& dir = args[0];
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return Fail(EXIT_USAGE, "cannot preview " + dir + ": not a directory");
    const std::string name = args.size() == 2 ? args[1] : RESOURCE_NAMES[RES_MENU];
    if (name.find('/') != std::string::npos)
        return Fail(EXIT_USAGE, name + ": give the name of a file of " + dir + ", without a directory");

    std::string watchError, error;
    DirWatch watch;
    const bool watching = DirWatchStart(watch, dir, watchError);
    if (!PreviewTerminalStart(error)) return Fail(EXIT_USAGE, error);
    // Given back before the message of anything thrown (memory running out) is printed.
    struct GiveBack {
        ~GiveBack() { PreviewTerminalEnd(); }
    } giveBack;

    const Showing start = ShowingFor(name);
    Showing showing = start;
    std::string dismissed;  // the problems the author chose to look past
    std::deque<int> keys;   // keys taken from the PC's queue, which the next view empties
    auto takeKeys = [&keys] {
        for (int key = PreviewTerminalKey(); key >= 0; key = PreviewTerminalKey()) keys.push_back(key);
    };
    bool quit = false;
    while (!quit) {
        const View view = Compose(dir, showing);
        const bool message = !view.problems.empty() && (view.fatal || Joined(view.problems) != dismissed);
        PreviewTerminalShow(message ? MessageScreen(view) : view.screen);

        // Keys, one after another, until one needs a new view; or a change of the files,
        // drawn once the writer is done with them.
        bool again = false;
        while (!again && !quit) {
            if (keys.empty()) {
                const KeyboardWake wake = PreviewTerminalWait(watching ? watch.fd : -1, -1);
                takeKeys();
                if (wake == KEYBOARD_FD_READY && DirWatchTake(watch)) {
                    for (int waited = 0; waited < SETTLE_LIMIT_MS; waited += SETTLE_MS) {
                        const KeyboardWake more = PreviewTerminalWait(watch.fd, SETTLE_MS);
                        takeKeys();
                        if (more != KEYBOARD_FD_READY || !DirWatchTake(watch)) break;
                    }
                    again = true;
                }
                continue;
            }
            int key = keys.front();
            keys.pop_front();
            if (key == KEY_EXTENDED_PREFIX) {
                if (keys.empty()) continue;
                key = EXTENDED | keys.front();
                keys.pop_front();
            }
            switch (Act(key, showing, view, start)) {
            case KEY_QUIT: quit = true; break;
            case KEY_RELOAD: PreviewTerminalRedraw(); again = true; break;
            case KEY_ANYWAY:
                if (message && !view.fatal) {
                    dismissed = Joined(view.problems);
                    again = true;
                }
                break;
            case KEY_SHOW: again = true; break;
            case KEY_NOTHING: break;
            }
        }
    }
    PreviewTerminalEnd();
    DirWatchStop(watch);
    if (!watching) std::cerr << "shltool: note: " << watchError << "; R read the files again\n";
    return EXIT_DONE;
}

// The screen presenter: runs and word wrap, the codes, page ends by mode, the footer lines and
// page turning.
#include "present/text_presenter.h"

#include "machine/console.h"
#include "machine/system.h"
#include "present/background.h"
#include "present/markup.h"

int16_t recursing = 0;

namespace {

constexpr int KEY_ENTER = 13;
constexpr int KEY_ESC = 27;
constexpr int FOOTER_ROW = 25;  // every run of a footer line goes here
constexpr int RUN_LIMIT = 150;  // kept from the original program, whose line buffer held 150 bytes

// The footer lines, drawn by a nested call under every page in the modes that have one. The
// presenter never writes into a text, so these constant strings can stand as its text.
constexpr char FOOTER_MENU[] = "^FGF^BG4Press number to select ^TBF^TBF^TB3[ESC] to Quit^XX";
constexpr char FOOTER_READ[] = "^FGF^BG4ARROWS & PAGE keys^TB9^TBF^TBD[ESC] for menu^XX";
constexpr char FOOTER_PAUSE[] = "^CE^FGF^BG4Press any key to continue.^XX";

/// The working state of one call.
struct Reading {
    PresenterState* state;   ///< the record being shown; only read
    const uint8_t* start;    ///< the text's first character (pages[0])
    uint8_t* cur;            ///< reading position
    int col;                 ///< the cell before the next run's first character; while
                             ///< centring, counted from the window's left edge
    int row;                 ///< current row
    int page;                ///< the page shown, from 0
    int lastPage;            ///< number of the last page
    int backColor;           ///< the background last set by ^BG; handed on to the footer
    bool centring;           ///< set by ^CE, cleared when a run ends at LF
    bool lineStart;          ///< the line-start flag of the markup rules
    bool running;            ///< cleared by ^XX, the text's NUL and the page ends that return
    int result;              ///< what the call returns once running is off
    int left, top, right, bottom;  ///< the window, read once at the start
    int mode;                ///< the mode in force
};

/// One key; an extended key is represented by its scan code alone.
int ReadKey() {
    int key = KeyGet();
    if (key == 0) key = KeyGet();
    return key;
}

void Stop(Reading& r, int result) {
    r.running = false;
    r.result = result;
}

void DrawFooter(const Reading& r, const char* footer) {
    PresenterState line{};
    line.pages[0] = reinterpret_cast<uint8_t*>(const_cast<char*>(footer));
    line.left = static_cast<int16_t>(r.left);
    line.top = static_cast<int16_t>(r.bottom);
    line.right = static_cast<int16_t>(r.right);
    line.bottom = static_cast<int16_t>(r.bottom);
    line.backColor = static_cast<int8_t>(r.backColor);
    line.textColor = r.state->textColor;
    recursing = 1;
    TextPresenter(&line, MODE_MENU);
    recursing = 0;
}

void RestoreRecordColours(const Reading& r) {
    ConSetTextColor(r.state->textColor);
    ConSetBackColor(r.state->backColor);
}

void TurnPage(Reading& r, int page) {
    r.page = page;
    r.col = r.left;
    r.row = r.top;
    r.cur = r.state->pages[page];
    RestoreBackground();
}

void PageEnd(Reading& r) {
    if (recursing) ShellError("SHELL ERROR : Can't use ^EP when recursing!");
    switch (r.mode) {
    case MODE_MENU:
        DrawFooter(r, FOOTER_MENU);
        RestoreRecordColours(r);
        // One byte at a time: the 0 of an extended key is passed over and its scan code taken
        // as a key of its own (Alt+N, scan code 49, selects 1).
        for (;;) {
            int key = KeyGet();
            if (key >= '1' && key <= '5') return Stop(r, key - '0');
            if (key == KEY_ESC) return Stop(r, 6);
        }
    case MODE_READ:
        DrawFooter(r, FOOTER_READ);
        ConGotoXY(35, FOOTER_ROW);
        ConSetTextColor(COLOR_YELLOW);
        ConSetBackColor(COLOR_RED);
        ConPrint("Page %d of %d", r.page + 1, r.lastPage + 1);
        RestoreRecordColours(r);
        for (;;) {
            int key = ReadKey();
            if (key == KEY_ESC) return Stop(r, 0);
            bool back = key == 73 || key == 75 || key == 72;      // PgUp, Left, Up
            bool forward = key == 81 || key == 77 || key == 80;   // PgDn, Right, Down
            if (back && r.page > 0) return TurnPage(r, r.page - 1);
            if (forward && r.page < r.lastPage) return TurnPage(r, r.page + 1);
        }
    case MODE_PAUSE:
        DrawFooter(r, FOOTER_PAUSE);
        FlushKeys();
        KeyGet();  // one byte: an extended key's scan code stays queued for the next reader
        return Stop(r, 0);
    case MODE_CONFIRM:
        for (;;) {
            int key = ReadKey();
            if (key == KEY_ESC) return Stop(r, 0);
            if (key == KEY_ENTER) return Stop(r, 1);
        }
    case MODE_ANYKEY:
        return Stop(r, ReadKey() == KEY_ESC ? 0 : 1);
    case MODE_CHOICE:
        for (;;) {
            int key = ReadKey();
            if (key == KEY_ESC) return Stop(r, 0);
            if (key == '1' || key == '2') return Stop(r, key - '0');
        }
    default:
        return;  // an unknown mode reads on behind the page end
    }
}

void ReadCodeAt(Reading& r) {
    if (CaretStartsLine(r.cur, r.start)) r.lineStart = true;
    CodeRead code;
    if (!ReadCode(r.cur, &code)) return Stop(r, 0);  // the text ends inside the code
    r.cur = code.next;
    switch (code.code) {
    case CODE_TB:
        r.col += code.arg;
        break;
    case CODE_CE: {
        int offset = CentreOffset(r.left, r.right, CentredWidth(r.cur));
        // A line wider than the window would start left of it and wrap far to the right; it
        // is laid out as an ordinary line from the current column instead.
        if (offset >= 0) {
            r.col = offset;
            r.centring = true;
        }
        break;
    }
    case CODE_BG:
        r.backColor = code.arg;
        ConSetBackColor(code.arg);
        break;
    case CODE_FG:
        ConSetTextColor(code.arg);
        break;
    case CODE_GX:
        r.col = code.arg;
        break;
    case CODE_GY:
        r.row = code.arg;
        break;
    case CODE_XX:
        Stop(r, 0);
        break;
    case CODE_EP:
        PageEnd(r);
        break;
    case CODE_OTHER:
        break;
    }
    r.cur = SkipLineEnd(r.cur, r.lineStart);
}

void ShowRun(Reading& r) {
    r.lineStart = false;
    RunScan scan = ScanRun(r.cur, r.col, r.right);
    int length = static_cast<int>(scan.stop - r.cur);
    // A window with no column right of its left edge takes no character at the start of a line
    // either: every further run would write an empty row, without end. Stop as at the end.
    if (length == 0 && r.col == r.left && *r.cur != '\n' && *r.cur != ' ') return Stop(r, 0);
    if (length >= RUN_LIMIT) ShellError("SHELL ERROR : Print buffer string too long!");
    if (recursing) r.row = FOOTER_ROW;
    ConGotoXY(r.centring ? r.col + r.left : r.col, r.row);
    // An empty run at a line end writes nothing; every other run starts with a space in the
    // current column. Document text is written as it stands, never as a format.
    if (*r.cur != '\n') {
        ConWrite(" ", 1);
        ConWrite(reinterpret_cast<const char*>(r.cur), length);
    }
    r.cur = scan.stop;
    r.col = scan.end;
    if (scan.endsLine) r.centring = false;
    if (*r.cur == ' ' || *r.cur == '\n') ++r.cur;  // the break character, and only that one
    // A run that stopped right before a code leaves the line open.
    if (*scan.stop != MARKUP_CARET) {
        r.col = r.left;
        ++r.row;
    }
}

}  // namespace

int TextPresenter(PresenterState* state, int mode) {
    Reading r{};
    r.state = state;
    r.start = state->pages[0];
    r.cur = state->pages[0];
    r.left = state->left;
    r.top = state->top;
    r.right = state->right;
    r.bottom = state->bottom;
    r.col = r.left;
    r.row = r.top;
    r.page = 0;
    r.lastPage = state->numPages - 1;
    r.backColor = state->backColor;
    r.centring = false;
    r.lineStart = true;
    r.running = true;
    r.result = 0;
    r.mode = mode;
    if (mode == MODE_READ || mode == MODE_PAUSE) r.mode = state->numPages > 1 ? MODE_READ : MODE_PAUSE;

    ConSetTextColor(state->textColor);
    ConSetBackColor(state->backColor);
    while (r.running) {
        // A text must stop at ^XX or at a page end; one that reaches its NUL instead stops
        // there, as ^XX would, rather than writing rows without end.
        if (*r.cur == 0) break;
        if (*r.cur == MARKUP_CARET)
            ReadCodeAt(r);
        else
            ShowRun(r);
    }
    return r.result;
}

void FlushKeys() {
    while (KeyPressed()) KeyGet();
}

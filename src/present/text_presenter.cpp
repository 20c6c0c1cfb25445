// The screen presenter: runs and word wrap, the codes, page ends by mode, the footer lines and
// page turning.
#include "present/text_presenter.h"

#include "machine/console.h"
#include "machine/system.h"
#include "present/background.h"
#include "present/markup.h"

int16_t recursing = 0;

namespace {

constexpr int FOOTER_ROW = 25;  // every run of a footer line goes here

// The footer lines, drawn by a nested call under every page in the modes that have one. The
// presenter never writes into a text, so these constant strings can stand as its text.
constexpr char FOOTER_MENU[] = "^FGF^BG4Press number to select ^TBF^TBF^TB3[ESC] to Quit^XX";
constexpr char FOOTER_READ[] = "^FGF^BG4ARROWS & PAGE keys^TB9^TBF^TBD[ESC] for menu^XX";
constexpr char FOOTER_PAUSE[] = "^CE^FGF^BG4Press any key to continue.^XX";

/// The working state of one call.
struct Reading {
    PresenterState* state;   ///< the record being shown; only read
    const uint8_t* start;    ///< the text's first character (pages[0])
    LinePosition at;         ///< reading position, column, centring and line-start flag
    int row;                 ///< current row
    int page;                ///< the page shown, from 0
    int lastPage;            ///< number of the last page
    PcColor backColor;       ///< the background last set by ^BG; handed on to the footer
    bool running;            ///< cleared by ^XX, the text's NUL and the page ends that return
    int result;              ///< what the call returns once running is off
    int left, top, right, bottom;  ///< the window, read once at the start
    PresenterMode mode;      ///< the mode in force
};

/// One key; an extended key is represented by its scan code alone.
int ReadKey() {
    int key = KeyGet();
    if (key == KEY_EXTENDED_PREFIX) key = KeyGet();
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
    line.backColor = r.backColor;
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
    r.at.col = r.left;
    r.row = r.top;
    r.at.cur = r.state->pages[page];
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
            bool back = key == SCAN_PGUP || key == SCAN_LEFT || key == SCAN_UP;
            bool forward = key == SCAN_PGDN || key == SCAN_RIGHT || key == SCAN_DOWN;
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
    if (CaretStartsLine(r.at.cur, r.start)) r.at.lineStart = true;
    CodeRead code;
    if (!ReadCode(r.at.cur, &code)) return Stop(r, 0);  // the text ends inside the code
    r.at.cur = code.next;
    switch (code.code) {
    case CODE_TB:
        r.at.col += code.arg;
        break;
    case CODE_CE:
        CentreLine(r.at, r.left, r.right);
        break;
    case CODE_BG:
        r.backColor = static_cast<PcColor>(code.arg);  // one hex digit: 0..15
        ConSetBackColor(r.backColor);
        break;
    case CODE_FG:
        ConSetTextColor(static_cast<PcColor>(code.arg));
        break;
    case CODE_GX:
        r.at.col = code.arg;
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
    r.at.cur = SkipLineEnd(r.at.cur, r.at.lineStart);
}

void ShowRun(Reading& r) {
    Run run;
    if (!NextRun(r.at, r.left, r.right, &run)) return Stop(r, 0);
    if (recursing) r.row = FOOTER_ROW;
    ConGotoXY(run.column, r.row);
    // An empty run at a line end writes nothing; every other run starts with a space in the
    // current column. Document text is written as it stands, never as a format.
    if (*run.start != '\n') {
        ConWrite(" ", 1);
        ConWrite(reinterpret_cast<const char*>(run.start), run.length);
    }
    if (PassRun(r.at, run, r.left)) ++r.row;
}

}  // namespace

void SetUpPresenting(uint8_t* background) {
    backgroundImage = background;
    recursing = 0;
}

int TextPresenter(PresenterState* state, PresenterMode mode) {
    Reading r{};
    r.state = state;
    r.start = state->pages[0];
    r.at.cur = state->pages[0];
    r.left = state->left;
    r.top = state->top;
    r.right = state->right;
    r.bottom = state->bottom;
    r.at.col = r.left;
    r.row = r.top;
    r.page = 0;
    r.lastPage = state->numPages - 1;
    r.backColor = state->backColor;
    r.at.centring = false;
    r.at.lineStart = true;
    r.running = true;
    r.result = 0;
    r.mode = mode;
    if (mode == MODE_READ || mode == MODE_PAUSE) r.mode = state->numPages > 1 ? MODE_READ : MODE_PAUSE;

    ConSetTextColor(state->textColor);
    ConSetBackColor(state->backColor);
    while (r.running) {
        // A text must stop at ^XX or at a page end; one that reaches its NUL instead stops
        // there, as ^XX would, rather than writing rows without end.
        if (*r.at.cur == 0) break;
        if (*r.at.cur == MARKUP_CARET)
            ReadCodeAt(r);
        else
            ShowRun(r);
    }
    return r.result;
}

void FlushKeys() {
    while (KeyPressed()) KeyGet();
}
